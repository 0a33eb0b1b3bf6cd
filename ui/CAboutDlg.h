#pragma once
// The About box: name and version, a picture, one more line, and two links,
// one to the web site and one that writes an e-mail to the author.

#include "platform/DataExchange.h"
#include "ui/CLinkStatic.h"
#include "ui/Resource.h"

#include <QDialog>

namespace hw {

class CAboutDlg : public QDialog, public CDialogData {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    const CLinkStatic& WebSiteLink() const { return m_linkWebSite; }
    const CLinkStatic& AuthorLink() const { return m_linkAuthor; }

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    // Made with the dialog, so every opening starts with unvisited links.
    CLinkStatic m_linkWebSite;
    CLinkStatic m_linkAuthor;
};

// Runs a fresh About box modally over parent. The main dialog's
// "&About Hillwright..." entry calls it.
void ShowAboutBox(QWidget* parent);

} // namespace hw
