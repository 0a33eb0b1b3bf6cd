#include "platform/Progress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

namespace hw {

namespace {

// The bar counts in ints; a job of more steps is shown scaled down.
int ScaledStep(std::uint64_t value, std::uint64_t total) {
    constexpr std::uint64_t kMax = std::numeric_limits<int>::max();
    if (total <= kMax)
        return static_cast<int>(std::min(value, total));
    return static_cast<int>(std::min(value, total) / (total / kMax + 1));
}

class CQtProgress final : public IProgress {
  public:
    CQtProgress(QWidget* parent, QString text, int delayMs)
        : m_pParent(parent), m_strText(std::move(text)), m_nDelayMs(delayMs) {
        m_clock.start();
    }

    ~CQtProgress() override {
        if (m_pDialog) {
            m_pDialog->close();
            delete m_pDialog.data();
            QGuiApplication::restoreOverrideCursor();
        }
    }

    CQtProgress(const CQtProgress&) = delete;
    CQtProgress& operator=(const CQtProgress&) = delete;

    bool Step(std::uint64_t done, std::uint64_t total) override {
        if (!m_pDialog) {
            // Until the window stands, nothing is handled at all: a click let
            // through now would reach the window whose job this is, which
            // must not start another one (or go away) meanwhile.
            if (m_clock.elapsed() < m_nDelayMs)
                return true;
            Show();
        }
        const int maximum = ScaledStep(total, total);
        if (m_pDialog->maximum() != maximum)
            m_pDialog->setMaximum(maximum);
        m_pDialog->setValue(ScaledStep(done, total));
        // The window is modal, so input reaches it alone: its Cancel button,
        // Escape and its close box.
        QCoreApplication::processEvents();
        return !m_pDialog->wasCanceled();
    }

  private:
    void Show() {
        m_pDialog = new QProgressDialog(m_strText, QStringLiteral("Cancel"), 0, 1, m_pParent);
        m_pDialog->setWindowTitle(QCoreApplication::applicationName());
        m_pDialog->setWindowModality(m_pParent ? Qt::WindowModal : Qt::ApplicationModal);
        m_pDialog->setAutoClose(false);
        m_pDialog->setAutoReset(false);
        m_pDialog->setMinimumDuration(0);
        m_pDialog->setValue(0);
        m_pDialog->show();
        // The job's wait cursor would hide that the Cancel button can be pressed.
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }

    QPointer<QWidget> m_pParent;
    QString m_strText;
    int m_nDelayMs;
    QElapsedTimer m_clock;
    QPointer<QProgressDialog> m_pDialog;
};

class CQtProgressDialogs final : public IProgressDialogs {
  public:
    std::unique_ptr<IProgress> Begin(QWidget* parent, const QString& text) override {
        return MakeProgressDialog(parent, text);
    }
};

CQtProgressDialogs g_qtProgressDialogs;
IProgressDialogs* g_progressDialogs = nullptr;

} // namespace

IProgressDialogs& ProgressDialogs() {
    return g_progressDialogs ? *g_progressDialogs : g_qtProgressDialogs;
}

void SetProgressDialogs(IProgressDialogs* dialogs) {
    g_progressDialogs = dialogs;
}

std::unique_ptr<IProgress> MakeProgressDialog(QWidget* parent, const QString& text, int delayMs) {
    return std::make_unique<CQtProgress>(parent, text, delayMs);
}

} // namespace hw
