#include "ui/CHillwrightDlg.h"

#include "export/ExportRun.h"
#include "export/Figures.h"
#include "image/BmpReader.h"
#include "image/FileError.h"
#include "platform/DialogTemplate.h"
#include "platform/Platform.h"
#include "platform/Progress.h"
#include "platform/StringTable.h"
#include "ui/CAboutDlg.h"
#include "ui/CGeneralPage.h"
#include "ui/CHeightMapView.h"
#include "ui/CPageTabCtrl.h"
#include "ui/CSlider.h"
#include "ui/CStylePage.h"
#include "ui/CTexturesPage.h"
#include "ui/OpenHelp.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

namespace {

constexpr int IDC_LOAD = 1000;
constexpr int IDC_SLIDER = 1001;
constexpr int IDC_IMAGE_SIZE = 1018;
constexpr int IDC_PREVIEW = 1027;
constexpr int IDC_SHOW_GRID = 1028;
constexpr int IDC_PREVIEW_FRAME = 1030;
constexpr int IDC_GRID_SIZE = 1036;
constexpr int IDC_TABS = 1039;
constexpr int ID_HELP = 57670;
constexpr int kStylePageIndex = 1;

// COLORREF 0x00FF0000 and 0x00FFFFFF.
constexpr QRgb kSelectedTabColour = qRgb(0, 0, 255);
constexpr QRgb kHoverTabColour = qRgb(255, 255, 255);

// The template's tab control, preview and slider are our own widgets.
QWidget* CreateMainDialogControl(const hw::ControlTemplate& control, QWidget* parent)
{
    switch (control.id) {
    case IDC_TABS: return new CPageTabCtrl(parent);
    case IDC_PREVIEW: return new CHeightMapView(parent);
    case IDC_SLIDER: return new CSlider(parent);
    default: return nullptr;
    }
}

} // namespace

void SendUpdateFigures(QWidget* page)
{
    QEvent request(WM_UPDATE_FIGURES);
    QCoreApplication::sendEvent(page->window(), &request);
}

CHillwrightDlg::CHillwrightDlg(hw::AppSettings& settings, QWidget* parent)
    : QDialog(parent), CDialogData(this), m_hIcon(QStringLiteral(":/icon.png")),
      m_settings(settings)
{
    hw::BuildDialog(this, hw::LoadDialogTemplate(IDD), CreateMainDialogControl);
    m_tabPages = hw::GetDlgItemAs<CPageTabCtrl>(this, IDC_TABS);
    m_previewFrame = hw::GetDlgItemAs<QFrame>(this, IDC_PREVIEW_FRAME);
    m_preview = hw::GetDlgItemAs<CHeightMapView>(this, IDC_PREVIEW);
    m_slider = hw::GetDlgItemAs<CSlider>(this, IDC_SLIDER);

    connect(hw::GetDlgItemAs<QPushButton>(this, 1), &QPushButton::clicked, this,
            &CHillwrightDlg::OnDone);
    connect(hw::GetDlgItemAs<QPushButton>(this, 2), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(hw::GetDlgItemAs<QPushButton>(this, IDC_LOAD), &QPushButton::clicked, this,
            &CHillwrightDlg::OnLoadBitmap);
    connect(hw::GetDlgItemAs<QPushButton>(this, IDC_SHOW_GRID), &QPushButton::clicked, this,
            &CHillwrightDlg::OnShowGrid);
    connect(hw::GetDlgItemAs<QLineEdit>(this, IDC_GRID_SIZE), &QLineEdit::textChanged, this,
            &CHillwrightDlg::OnGridSizeChange);
    connect(hw::GetDlgItemAs<QPushButton>(this, ID_HELP), &QPushButton::clicked, this,
            [] { hw::OnOpenHelp(); });
    connect(m_slider, &CSlider::MouseUp, this, &CHillwrightDlg::OnSliderMouseUp);
    connect(m_slider, &CSlider::KeyUp, this, &CHillwrightDlg::OnSliderKeyUp);

    OnInitDialog();
}

CHillwrightDlg::~CHillwrightDlg()
{
    OnDestroy();
}

bool CHillwrightDlg::OnInitDialog()
{
    UpdateData(false);
    setWindowIcon(m_hIcon);
    hw::EnableToolTips(this);

    m_pGeneralPage = new CGeneralPage(m_tabPages);
    m_tabPages->AddPage(m_pGeneralPage, QStringLiteral("General"), 0);
    m_pStylePage = new CStylePage(m_tabPages);
    m_tabPages->AddPage(m_pStylePage, QStringLiteral("Style"), 1);
    m_pTexturesPage = new CTexturesPage(m_settings, m_tabPages);
    m_tabPages->AddPage(m_pTexturesPage, QStringLiteral("Textures"), 2);

    m_tabPages->SetSelectedColour(kSelectedTabColour);
    m_tabPages->SetHoverColour(kHoverTabColour);

    // The preview is a square of 192 pixels, or of 256 when the template's
    // area comes out larger than 200 (a large dialog font); the frame hugs it.
    // Both sides are asked: a font that is wide for its height gives an area
    // wider than 200 but not as high, and a 256 square would cover the image
    // size and grid size lines below it.
    const int border = m_previewFrame->width() - m_previewFrame->contentsRect().width();
    const int side = m_preview->width() > 200 && m_preview->height() > 200 ? 256 : 192;
    m_previewFrame->setGeometry(5, 5, border + side + 1, border + side + 1);
    m_preview->setGeometry(5 + border / 2, 5 + border / 2, side, side);
    return true;
}

// Qt offers no window menu to add to, so the "&About Hillwright..." entry
// stands in the dialog's context menu (right click, or the menu key).
void CHillwrightDlg::contextMenuEvent(QContextMenuEvent* event)
{
    const QString about = hw::LoadString(hw::IDS_ABOUTBOX);
    if (about.isEmpty())
        return;
    QMenu menu(this);
    QAction* entry = menu.addAction(about);
    entry->setData(hw::IDM_ABOUTBOX);
    if (menu.exec(event->globalPos()) == entry)
        OnSysCommand(hw::IDM_ABOUTBOX);
}

void CHillwrightDlg::OnSysCommand(int id)
{
    if ((id & 0xFFF0) == hw::IDM_ABOUTBOX)
        hw::ShowAboutBox(this);
}

void CHillwrightDlg::DoDataExchange(hw::CDataExchange& dx)
{
    hw::DDX_Text(dx, IDC_GRID_SIZE, m_nGridSize);
    hw::DDV_MinMaxUInt(dx, m_nGridSize, 1, 200);
    hw::DDV_MinMaxUInt(dx, m_nGridSize, 1, GridSizeLimit());
}

unsigned CHillwrightDlg::GridSizeLimit() const
{
    return static_cast<unsigned>(std::max(0L, m_slider->GetMax()));
}

bool CHillwrightDlg::event(QEvent* event)
{
    if (event->type() == WM_UPDATE_FIGURES) {
        OnUpdateFigures();
        return true;
    }
    return QDialog::event(event);
}

void CHillwrightDlg::OnUpdateFigures()
{
    UpdateFigures();
}

void CHillwrightDlg::OnLoadBitmap()
{
    if (m_bExporting)
        return;

    hw::FileDialogRequest request;
    request.filterName = QStringLiteral("Bitmap");
    request.filterPattern = QStringLiteral("*.bmp");
    request.overwritePrompt = true; // asks nothing in an open dialog
    const QString path = hw::FileDialogs().Choose(this, request);
    if (path.isEmpty()) {
        ResetAfterLoad();
        return;
    }

    std::optional<hw::FileByteSource> file;
    try {
        file.emplace(std::filesystem::path(QFile::encodeName(path).toStdString()));
    } catch (const hw::FileError&) {
        hw::AfxMessageBox(this, QStringLiteral("Can't open file:\n") + path);
        return;
    }

    hw::LoadOutcome outcome;
    std::optional<std::string> readError;
    {
        const hw::CWaitCursor wait;
        std::optional<hw::PackedDib> read;
        try {
            read = hw::ReadBmpFile(*file);
        } catch (const hw::FileError& e) {
            readError = hw::FileErrorMessage(e.Cause(), path.toStdString());
        }
        file.reset();
        if (!readError) {
            // The new block takes the old one's place, whatever the checks find.
            ReleaseImage();
            outcome = hw::CheckLoadedImage(std::move(read));
            if (outcome.image)
                AdoptImage(std::move(*outcome.image));
        }
    }
    if (readError) {
        // A read that broke off keeps the image held before, in the preview
        // too, and the controls as they were.
        hw::AfxMessageBox(this, QString::fromStdString(*readError), hw::MessageIcon::Exclamation);
        return;
    }
    for (const hw::UserMessage& message : outcome.messages)
        hw::AfxMessageBox(this, QString::fromStdString(message.text), message.icon);
    ResetAfterLoad();
}

void CHillwrightDlg::OnDone()
{
    if (m_bExporting)
        return;

    m_pTexturesPage->ApplyToSettings();
    if (!UpdateData(true))
        return;
    if (!m_pGeneralPage->UpdateData(true))
        return;

    hw::ExportOptions options;
    options.gridSize = static_cast<std::uint32_t>(std::max(1L, m_slider->GetValue()));
    // As the "Style" page last took its boxes in; the run does not read them.
    options.hFactor = m_pStylePage->m_nHFactor;
    options.xSize = m_pStylePage->m_nXSize;
    options.ySize = m_pStylePage->m_nYSize;
    options.style = m_pStylePage->CheckedStyle();
    const QString name = m_pGeneralPage->m_strMapFile;

    const QScopedValueRollback<bool> running(m_bExporting, true);
    std::unique_ptr<hw::IProgress> progress;
    hw::ExportCallbacks callbacks;
    callbacks.confirmLimit = [this](const hw::UserMessage& question) {
        // The user's answer is no part of the wait.
        hw::Desktop().EndWaitCursor();
        const hw::MessageResult answer =
            hw::AfxMessageBox(this, QString::fromStdString(question.text), question.icon,
                              hw::MessageButtons::OkCancel);
        hw::Desktop().BeginWaitCursor();
        return answer == hw::MessageResult::Ok;
    };
    callbacks.progress = [&](std::uint64_t done, std::uint64_t total) {
        // Begun with the writing, so time spent on the question above does
        // not count towards bringing the progress window up.
        if (!progress)
            progress = hw::ProgressDialogs().Begin(this, QStringLiteral("Writing %1...").arg(name));
        return progress->Step(done, total);
    };

    hw::ExportResult result;
    try {
        const hw::CWaitCursor wait;
        result = hw::RunExport(QFile::encodeName(name).toStdString(), m_hImage.get(),
                               m_pPalette.get(), options, m_settings, callbacks);
        progress.reset();
    } catch (const std::bad_alloc&) {
        progress.reset();
        result.status = hw::ExportStatus::Failed;
        result.messages = {{"Out of memory.", hw::MessageIcon::Exclamation}};
    }

    if (result.status == hw::ExportStatus::Declined) {
        m_tabPages->SelectPage(kStylePageIndex);
        return;
    }
    for (const hw::UserMessage& message : result.messages)
        hw::AfxMessageBox(this, QString::fromStdString(message.text), message.icon);
}

void CHillwrightDlg::AdoptImage(hw::LoadedImage image)
{
    ReleaseImage();
    m_hImage = std::make_unique<hw::PackedDib>(std::move(image.dib));
    m_pPalette = std::make_unique<hw::Palette>(std::move(image.palette));
    m_preview->SetGrid(1, false);
    m_preview->SetImage(m_hImage.get(), m_pPalette.get());
}

void CHillwrightDlg::ReleaseImage()
{
    if (m_preview)
        m_preview->SetImage(nullptr, nullptr);
    m_pPalette.reset();
    m_hImage.reset();
}

void CHillwrightDlg::ResetAfterLoad()
{
    if (m_hImage) {
        const hw::DibView dib = m_hImage->View();
        const std::uint32_t width = hw::ImageWidth(dib);
        const std::uint32_t height = hw::ImageHeight(dib);
        hw::SetDlgItemText(this, IDC_IMAGE_SIZE,
                           QStringLiteral("%1x%2").arg(static_cast<qint64>(width))
                               .arg(static_cast<qint64>(height)));
        m_slider->SetMax(static_cast<long>(std::min(width, height)) - 1);
        m_slider->SetValue(1);
        m_nGridSize = 1;
        // Through the exchange, so the box's change notification stays quiet:
        // a maximum of 0 would otherwise have the fresh "1" refused at once.
        UpdateData(false);
        hw::SetDlgItemText(this, IDC_SHOW_GRID, QStringLiteral("Show Grid"));
        m_bGridShown = 0;
        // Also after a cancelled file dialog, which adopted nothing: the
        // caption says the grid is off, so the preview shows none.
        m_preview->SetGrid(1, false);
    }
    UpdateFigures();
}

void CHillwrightDlg::OnGridSizeChange()
{
    if (IsExchangingData())
        return;
    if (UpdateData(true))
        m_slider->SetValue(static_cast<long>(m_nGridSize));
}

void CHillwrightDlg::OnSliderMouseUp()
{
    const long value = m_slider->GetValue();
    if (m_bGridShown)
        m_preview->SetGrid(static_cast<int>(value), true);
    // Writing the box re-checks it even when its text stays the same (a
    // QLineEdit only signals a real change).
    const QString text = QString::number(value);
    const bool same = hw::GetDlgItemText(this, IDC_GRID_SIZE) == text;
    hw::SetDlgItemText(this, IDC_GRID_SIZE, text);
    if (same)
        OnGridSizeChange();
    UpdateFigures();
}

void CHillwrightDlg::OnSliderKeyUp()
{
    OnSliderMouseUp();
}

void CHillwrightDlg::OnShowGrid()
{
    if (!UpdateData(true))
        return;
    if (!m_hImage)
        return;
    const int size = static_cast<int>(m_slider->GetValue());
    if (!m_bGridShown) {
        m_preview->SetGrid(size, true);
        hw::SetDlgItemText(this, IDC_SHOW_GRID, QStringLiteral("Hide Grid"));
        m_bGridShown = 1;
    } else {
        m_preview->SetGrid(size, false);
        hw::SetDlgItemText(this, IDC_SHOW_GRID, QStringLiteral("Show Grid"));
        m_bGridShown = 0;
    }
    UpdateFigures();
}

void CHillwrightDlg::UpdateFigures()
{
    // A refresh can start another one from inside itself: selecting the
    // "Style" page hides the page in front, and hidden pages ask for figures.
    // The inner one would only check the same values and report them again.
    if (m_bInUpdateFigures || !m_pStylePage || !m_pGeneralPage)
        return;
    const QScopedValueRollback<bool> guard(m_bInUpdateFigures, true);

    if (!m_pStylePage->UpdateData(true)) {
        m_tabPages->SelectPage(kStylePageIndex);
        return;
    }
    if (!m_hImage)
        return;
    const hw::DibView dib = m_hImage->View();
    const auto gridSize = static_cast<std::uint32_t>(std::max(1L, m_slider->GetValue()));
    const hw::Figures figures =
        hw::ComputeFigures(hw::ImageWidth(dib), hw::ImageHeight(dib), gridSize,
                           m_pStylePage->m_nHFactor, m_pStylePage->m_nXSize,
                           m_pStylePage->m_nYSize);
    m_pGeneralPage->m_stPolyhedrons->setText(QString::number(figures.polyhedrons));
    m_pGeneralPage->m_stFaces->setText(QString::number(figures.faces));
    m_pGeneralPage->m_stMaxMapSize->setText(QString::fromStdString(hw::FormatMaxMapSize(figures)));
    m_pGeneralPage->m_stSurFaces->setText(QString::number(figures.surFaces));
}

void CHillwrightDlg::done(int result)
{
    QDialog::done(result);
    OnDestroy();
}

void CHillwrightDlg::OnDestroy()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    if (m_pTexturesPage)
        m_pTexturesPage->ApplyToSettings();
    ReleaseImage();
    if (m_tabPages)
        m_tabPages->RemoveAllPages();
    delete m_pGeneralPage;
    m_pGeneralPage = nullptr;
    delete m_pStylePage;
    m_pStylePage = nullptr;
    delete m_pTexturesPage;
    m_pTexturesPage = nullptr;
}
