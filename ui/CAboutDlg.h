#pragma once
// The About box: name and version, a picture, one more line, and two links,
// one to the web site and one that writes an e-mail to the author.

#include "platform/DataExchange.h"
#include "ui/CLinkStatic.h"

#include <QDialog>

namespace hw {

inline constexpr int IDD_ABOUTBOX = 100;
// The "&About Hillwright..." entry: its string and its command id.
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDM_ABOUTBOX = 0x0010;
inline constexpr int IDC_WEBSITE = 1031;
inline constexpr int IDC_AUTHOR = 1032;

class CAboutDlg : public QDialog, public CDialogData {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    // Made with the dialog, so every opening starts with unvisited links.
    CLinkStatic m_linkWebSite;
    CLinkStatic m_linkAuthor;

  protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// Runs a fresh About box modally over parent. The main dialog's
// "&About Hillwright..." entry calls it.
void ShowAboutBox(QWidget* parent);

} // namespace hw
