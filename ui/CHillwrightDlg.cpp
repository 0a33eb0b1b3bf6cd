#include "ui/CHillwrightDlg.h"

#include "image/HeightMapFile.h"
#include "image/SystemPath.h"
#include "platform/DialogTemplate.h"
#include "platform/Platform.h"
#include "platform/Progress.h"
#include "platform/StopSignals.h"
#include "platform/StringTable.h"
#include "quake2/Figures.h"
#include "quake2/Targets.h"
#include "save/ExportRun.h"
#include "settings/OptionLimits.h"
#include "terrain/HeightEdit.h"
#include "terrain/TerrainLayers.h"
#include "ui/C3DViewWnd.h"
#include "ui/CAboutDlg.h"
#include "ui/CEditPanel.h"
#include "ui/CGeneralPage.h"
#include "ui/CHeightEditor.h"
#include "ui/CHeightMapView.h"
#include "ui/CNewMapDlg.h"
#include "ui/CPageTabCtrl.h"
#include "ui/CQ2LimitsLine.h"
#include "ui/CSlider.h"
#include "ui/CStylePage.h"
#include "ui/CTexturesPage.h"
#include "ui/DataFolders.h"
#include "ui/OpenHelp.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

namespace hw {

namespace {

constexpr int kStylePageIndex = 1;
constexpr int kTexturesPageIndex = 2;

// COLORREF 0x00FF0000.
constexpr QRgb kSelectedTabColour = qRgb(0, 0, 255);

// The template's tab control, preview and slider are our own widgets.
QWidget* CreateMainDialogControl(const ControlTemplate& control, QWidget* parent) {
    switch (control.id) {
    case IDC_TABS:
        return new CPageTabCtrl(parent);
    case IDC_PREVIEW:
        return new CHeightMapView(parent);
    case IDC_SLIDER:
        return new CSlider(parent);
    default:
        return nullptr;
    }
}

} // namespace

CHillwrightDlg::CHillwrightDlg(AppSettings& settings, QWidget* parent)
    : QDialog(parent), CDialogData(this), m_settings(settings),
      m_hIcon(QStringLiteral(":/icon.png")) {
    BuildDialog(this, LoadDialogTemplate(IDD), CreateMainDialogControl);
    m_pTabPages = GetDlgItemAs<CPageTabCtrl>(this, IDC_TABS);
    m_pPreviewFrame = GetDlgItemAs<QFrame>(this, IDC_PREVIEW_FRAME);
    m_pPreview = GetDlgItemAs<CHeightMapView>(this, IDC_PREVIEW);
    m_pSlider = GetDlgItemAs<CSlider>(this, IDC_SLIDER);

    if (auto* done = GetDlgItemAs<QPushButton>(this, IDOK)) {
        done->setProperty(kNoLeaveCheckProperty, true);
        connect(done, &QPushButton::clicked, this, &CHillwrightDlg::OnDone);
    }
    if (auto* close = GetDlgItemAs<QPushButton>(this, IDCANCEL)) {
        close->setProperty(kNoLeaveCheckProperty, true);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
    }
    connect(GetDlgItemAs<QPushButton>(this, IDC_LOAD), &QPushButton::clicked, this,
            &CHillwrightDlg::OnLoadBitmap);
    connect(GetDlgItemAs<QPushButton>(this, IDC_SHOW_GRID), &QPushButton::clicked, this,
            &CHillwrightDlg::OnShowGrid);
    connect(GetDlgItemAs<QLineEdit>(this, IDC_GRID_SIZE), &QLineEdit::textChanged, this,
            &CHillwrightDlg::OnGridSizeChange);
    connect(GetDlgItemAs<QPushButton>(this, ID_HELP), &QPushButton::clicked, this,
            [this] { OnOpenHelp(this); });
    connect(m_pSlider, &CSlider::MouseUp, this, &CHillwrightDlg::OnSliderMouseUp);
    connect(m_pSlider, &CSlider::KeyUp, this, &CHillwrightDlg::OnSliderKeyUp);
    m_pEditor = new CHeightEditor(*this, *m_pPreview);

    OnInitDialog();
}

CHillwrightDlg::~CHillwrightDlg() {
    OnDestroy();
}

bool CHillwrightDlg::OnInitDialog() {
    UpdateData(false);
    setWindowIcon(m_hIcon);
    EnableToolTips(this);

    m_pGeneralPage = new CGeneralPage(m_pTabPages);
    m_pGeneralPage->ShowTarget(TargetFromStored(m_settings.Target));
    m_pTabPages->AddPage(m_pGeneralPage, QStringLiteral("General"), 0);
    m_pStylePage = new CStylePage(m_pTabPages);
    m_pStylePage->ShowSealSettings(m_settings);
    m_pStylePage->LoadSimplify(m_settings);
    m_pTabPages->AddPage(m_pStylePage, QStringLiteral("Style"), 1);
    m_pTexturesPage = new CTexturesPage(m_settings, m_pTabPages);
    m_pTabPages->AddPage(m_pTexturesPage, QStringLiteral("Textures"), 2);
    // A box that fails its check as the page is put away brings it back.
    connect(m_pTexturesPage, &CTexturesPage::TakeInFailed, this,
            [this] { m_pTabPages->SelectPage(kTexturesPageIndex); });

    m_pTabPages->SetSelectedColour(kSelectedTabColour);
    // The hover colour comes from the platform's palette, so that the lit
    // title stays readable on light and dark faces alike (a fixed white
    // vanishes on a light one).
    m_pTabPages->SetHoverColour(palette().color(QPalette::Highlight).rgb());
    m_pTabPages->SetReadableColours(true);

    for (QWidget* page :
         {static_cast<QWidget*>(m_pGeneralPage), static_cast<QWidget*>(m_pStylePage),
          static_cast<QWidget*>(m_pTexturesPage)})
        WatchForChanges(page);
    // A page's request for fresh figures is answered before it goes on.
    connect(m_pGeneralPage, &CGeneralPage::FiguresOutOfDate, this, &CHillwrightDlg::OnUpdateFigures,
            Qt::DirectConnection);
    connect(m_pStylePage, &CStylePage::FiguresOutOfDate, this, &CHillwrightDlg::OnUpdateFigures,
            Qt::DirectConnection);
    // Another target counts the same map against other limits, and fits
    // another one.
    connect(m_pGeneralPage, &CGeneralPage::TargetChanged, this, [this] {
        m_settings.Target = StoredTarget(m_pGeneralPage->CheckedTarget());
        ShowFigures();
    });
    m_pLimits = new CQ2LimitsLine(this);
    m_pGeneralPage->AttachLimitsLine(*m_pLimits);
    connect(m_pLimits, &CQ2LimitsLine::Counted, this, &CHillwrightDlg::OnLimitsCounted);
    connect(m_pLimits, &CQ2LimitsLine::SlowCount, this, &CHillwrightDlg::OnLimitsSlow);
    // The split style and the colour method change the brushes without asking
    // for figures. In a radio group the button that comes on speaks for both.
    for (QWidget* page :
         {static_cast<QWidget*>(m_pStylePage), static_cast<QWidget*>(m_pTexturesPage)}) {
        for (QRadioButton* button : page->findChildren<QRadioButton*>()) {
            connect(button, &QAbstractButton::toggled, this, [this](bool on) {
                if (on)
                    RecountLimits();
            });
        }
    }
    AddPageShortcuts();
    AddMenuEntries();
    // The Menu key and Shift+F10 open the dialog's menu from any control.
    qApp->installEventFilter(this);

    // The preview is a square of 192 pixels, or of 256 when the template's
    // area comes out larger than 200 (a large dialog font); the frame hugs it.
    // Both sides are asked: a font that is wide for its height gives an area
    // wider than 200 but not as high, and a 256 square would cover the image
    // size and grid size lines below it.
    const int border = m_pPreviewFrame->width() - m_pPreviewFrame->contentsRect().width();
    const int side = m_pPreview->width() > 200 && m_pPreview->height() > 200 ? 256 : 192;
    m_pPreviewFrame->setGeometry(5, 5, border + side + 1, border + side + 1);
    m_pPreview->setGeometry(5 + border / 2, 5 + border / 2, side, side);
    return true;
}

void CHillwrightDlg::AddMenuEntries() {
    AddMenuEntry(QStringLiteral("&New..."), QKeySequence(Qt::CTRL | Qt::Key_N),
                 [this] { OnNewMap(); });
    AddMenuEntry(QStringLiteral("3D &View..."), QKeySequence(Qt::CTRL | Qt::Key_3),
                 [this] { On3DView(); });
    AddMenuEntry(QStringLiteral("&Edit Heights..."), QKeySequence(Qt::CTRL | Qt::Key_E),
                 [this] { OnEditHeights(); });
    AddMenuEntry(QStringLiteral("&Save Height Map..."), QKeySequence(Qt::CTRL | Qt::Key_S),
                 [this] { OnSaveHeightMap(); });
    // Qt offers no window menu to add to, so the "&About Hillwright..." entry
    // stands in the dialog's context menu too.
    const QString about = hw::LoadString(IDS_ABOUTBOX);
    if (!about.isEmpty())
        AddMenuEntry(about, {}, [this] { OnSysCommand(IDM_ABOUTBOX); })->setData(IDM_ABOUTBOX);
}

QAction* CHillwrightDlg::AddMenuEntry(const QString& text, const QKeySequence& shortcut,
                                      std::function<void()> run) {
    auto* action = new QAction(text, this);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        // Some platforms leave shortcuts out of context menus by default.
        action->setShortcutVisibleInContextMenu(true);
    }
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    addAction(action); // so the shortcut works with the menu closed
    m_menuEntries.push_back(action);
    return action;
}

void CHillwrightDlg::OpenContextMenu(const QPoint& globalPos) {
    if (m_menuEntries.isEmpty())
        return;
    QMenu menu(this);
    menu.addActions(m_menuEntries);
    menu.exec(globalPos);
}

void CHillwrightDlg::contextMenuEvent(QContextMenuEvent* event) {
    OpenContextMenu(event->globalPos());
}

bool CHillwrightDlg::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ContextMenu && type != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || !isActiveWindow())
        return QDialog::eventFilter(watched, event);
    bool fromKeyboard = false;
    const quint64 time = static_cast<QInputEvent*>(event)->timestamp();
    if (type == QEvent::ContextMenu) {
        // A right click keeps what the control offers (an edit box's own
        // menu); the keyboard's request is for the dialog's menu.
        fromKeyboard =
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
        // A platform that turns Shift+F10 into a menu request of its own
        // after the key: the menu for that key has been shown already.
        if (fromKeyboard && time != 0 && time == m_nMenuKeyTime) {
            event->accept();
            return true;
        }
    } else {
        const auto* key = static_cast<QKeyEvent*>(event);
        fromKeyboard = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
        if (fromKeyboard)
            m_nMenuKeyTime = time;
    }
    if (!fromKeyboard)
        return QDialog::eventFilter(watched, event);
    QWidget* anchor = QApplication::focusWidget();
    if (!anchor || anchor->window() != this)
        anchor = widget;
    event->accept();
    OpenContextMenu(anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height() / 2)));
    return true;
}

void CHillwrightDlg::AddPageShortcuts() {
    // The usual keys of a tabbed dialog; the pages change as on a click, with
    // the same taking-in and checks.
    const struct {
        QKeySequence keys;
        int step;
    } keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        // Shift+Tab arrives as Backtab.
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(k.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        const int step = k.step;
        connect(shortcut, &QShortcut::activated, this,
                [this, step] { m_pTabPages->StepPage(step); });
    }
}

void CHillwrightDlg::WatchForChanges(QWidget* page) {
    // Whatever is changed on a page, the line on the last export no longer
    // describes what Done would write.
    for (QLineEdit* box : page->findChildren<QLineEdit*>())
        connect(box, &QLineEdit::textChanged, this, &CHillwrightDlg::ClearExportLine);
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::toggled, this, &CHillwrightDlg::ClearExportLine);
}

void CHillwrightDlg::ShowExportLine(const QString& mapFile, const ExportOptions& options,
                                    qint64 milliseconds) {
    if (!m_pGeneralPage || !m_pImage)
        return;
    const DibView dib = m_pImage->View();
    const Figures figures =
        ComputeFigures(ImageWidth(dib), ImageHeight(dib), options.gridSize, options.hFactor,
                       options.xSize, options.ySize, m_settings.SealInSkyBox != 0);
    const QFileInfo file(mapFile);
    const QLocale c = QLocale::c();
    const QString size = c.formattedDataSize(file.size(), 1, QLocale::DataSizeTraditionalFormat);
    const QString time =
        milliseconds < 1000
            ? QStringLiteral("%1 ms").arg(milliseconds)
            : QStringLiteral("%1 s").arg(c.toString(static_cast<double>(milliseconds) / 1000.0, 'f',
                                                    milliseconds < 10000 ? 2 : 1));
    m_pGeneralPage->ShowExportLine(
        file.fileName(),
        QStringLiteral("%1 brushes, %2, %3")
            .arg(c.toString(static_cast<qulonglong>(options.simplify.Enabled() || options.fit
                                                        ? m_nWrittenBrushes
                                                        : figures.polyhedrons)),
                 size, time),
        QStringLiteral("%1\nwritten at %2")
            .arg(QDir::toNativeSeparators(file.absoluteFilePath()),
                 QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
}

void CHillwrightDlg::ClearExportLine() {
    if (m_pGeneralPage)
        m_pGeneralPage->ClearExportLine();
}

C3DViewWnd* CHillwrightDlg::View3D() const {
    return m_p3DView;
}

void CHillwrightDlg::On3DView() {
    if (m_bDestroyed)
        return;
    if (!m_p3DView)
        m_p3DView = new C3DViewWnd(*this);
    m_p3DView->show();
    m_p3DView->raise();
    m_p3DView->activateWindow();
}

void CHillwrightDlg::OnNewMap() {
    if (m_bExporting || m_bDestroyed)
        return;
    // New ground takes the place of the heights held, edits and all.
    if (!m_pEditor->ConfirmDiscard())
        return;
    const std::optional<GroundParameters> ground = AskForNewGround(this, m_newGround);
    if (!ground)
        return;
    m_newGround = *ground;
    // Made before the held image goes, so that a failure keeps it.
    std::optional<LoadedImage> image;
    try {
        const CWaitCursor wait;
        image = GenerateGround(*ground);
    } catch (const std::bad_alloc&) {
        AfxMessageBox(this, QStringLiteral("Out of memory."), MessageIcon::Exclamation);
        return;
    }
    AdoptImage(std::move(*image), QString::fromLatin1(kUntitledName));
    ResetAfterLoad();
}

void CHillwrightDlg::OnEditHeights() {
    if (m_bDestroyed)
        return;
    const bool opened = !m_pEditPanel;
    if (opened)
        m_pEditPanel = new CEditPanel(*m_pEditor, this);
    m_pEditPanel->show();
    if (opened) {
        // Beside the dialog, where it hides neither the preview nor the pages; on a
        // screen without room there, on the dialog's other side, else at the screen's
        // edge, so that the whole panel stays in sight. Placed once shown, when its
        // layout has settled on its size.
        const QRect owner = frameGeometry();
        const QSize size = m_pEditPanel->frameGeometry().size();
        QPoint pos = owner.topRight() + QPoint(8, 0);
        if (const QScreen* pScreen = screen()) {
            const QRect room = pScreen->availableGeometry();
            if (pos.x() + size.width() > room.x() + room.width()) {
                const int left = owner.x() - 8 - size.width();
                pos.setX(left >= room.x()
                             ? left
                             : std::max(room.x(), room.x() + room.width() - size.width()));
            }
            pos.setY(std::clamp(pos.y(), room.y(),
                                std::max(room.y(), room.y() + room.height() - size.height())));
        }
        m_pEditPanel->move(pos);
    }
    m_pEditPanel->raise();
    m_pEditPanel->activateWindow();
}

CEditPanel* CHillwrightDlg::EditPanel() const {
    return m_pEditPanel;
}

void CHillwrightDlg::OnSaveHeightMap() {
    if (m_bExporting || m_bDestroyed)
        return;
    m_pEditor->SaveAs();
}

PackedDib* CHillwrightDlg::EditableImage() {
    if (!CanEditImage())
        return nullptr;
    // The count's terrain reads the image as it was; a new one is taken
    // when the stroke is done.
    m_pLimitsTerrain.reset();
    // A count of the heights before the edit is of no use any more: once it
    // has let go, the image is changed where it is, with no copy.
    if (m_pImage.use_count() > 1 && m_pLimits)
        m_pLimits->Stop();
    if (m_pImage.use_count() > 1)
        m_pImage = std::make_shared<PackedDib>(*m_pImage);
    return m_pImage.get();
}

void CHillwrightDlg::ReplaceImageForEditing(LoadedImage image) {
    // The old pair stays until the preview has the new one (a stroke under
    // way in the preview goes on over it).
    const std::shared_ptr<PackedDib> oldImage = std::move(m_pImage);
    const std::unique_ptr<Palette> oldPalette = std::move(m_pPalette);
    m_pLimitsTerrain.reset();
    m_pImage = std::make_shared<PackedDib>(std::move(image.dib));
    m_pPalette = std::make_unique<Palette>(std::move(image.palette));
    m_pPreview->SetImage(m_pImage.get(), m_pPalette.get());
}

void CHillwrightDlg::HeightsEdited(const PixelRect& rect, bool strokeDone) {
    if (!m_pImage)
        return;
    if (!rect.Empty()) {
        const auto height = static_cast<int>(ImageHeight(m_pImage->View()));
        m_pPreview->ImageRowsChanged(
            m_pImage.get(), QRect(static_cast<int>(rect.left), height - static_cast<int>(rect.top),
                                  static_cast<int>(rect.right - rect.left),
                                  static_cast<int>(rect.top - rect.bottom)));
    }
    if (!strokeDone)
        return;
    ClearExportLine();
    m_pLimitsTerrain.reset();
    ShowFigures();
    // At once: the wait that gathers a burst of option changes would only
    // delay the stroke's terrain.
    if (m_p3DView && m_p3DView->isVisible())
        m_p3DView->Refresh();
    else if (m_p3DView)
        m_p3DView->OptionsChanged();
}

void CHillwrightDlg::HeightMapSaved(const QString& name) {
    m_strImageName = name;
    if (m_p3DView)
        m_p3DView->ImageRenamed(name);
}

void CHillwrightDlg::reject() {
    if (m_pEditor && !m_bDestroyed && !m_pEditor->ConfirmDiscard())
        return;
    QDialog::reject();
}

void CHillwrightDlg::OnSysCommand(int id) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX)
        ShowAboutBox(this);
}

void CHillwrightDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_GRID_SIZE, m_nGridSize);
    DDV_MinMaxUInt(dx, m_nGridSize, kGridSizeRange.min, kGridSizeRange.max);
    DDV_MinMaxUInt(dx, m_nGridSize, kGridSizeRange.min, GridSizeLimit());
}

unsigned CHillwrightDlg::GridSizeLimit() const {
    return static_cast<unsigned>(std::max(0L, m_pSlider->GetMax()));
}

void CHillwrightDlg::OnUpdateFigures() {
    UpdateFigures();
}

void CHillwrightDlg::OnLoadBitmap() {
    if (m_bExporting)
        return;
    if (!m_pEditor->ConfirmDiscard())
        return;

    FileDialogRequest request;
    request.filterName = QStringLiteral("Height maps");
    request.filterPattern =
        PngSupported() ? QStringLiteral("*.bmp *.png *.pgm") : QStringLiteral("*.bmp *.pgm");
    request.moreFilters = {{QStringLiteral("Bitmap"), QStringLiteral("*.bmp")}};
    request.overwritePrompt = true; // asks nothing in an open dialog
    // Where the last height map came from, if that folder is still there;
    // before any, the samples that come with the program.
    const QString folder = QString::fromStdString(m_settings.ImageFolder);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        request.directory = folder;
    else
        request.directory =
            FindDataFolder(QDir::currentPath(), QStringLiteral("samples"), InstalledDataDirs());
    const QString path = FileDialogs().Choose(this, request);
    if (path.isEmpty()) {
        ResetAfterLoad();
        return;
    }

    HeightMapLoad load;
    {
        // From the open file's reading to the adoption of what it gave.
        std::optional<CWaitCursor> wait;
        load = LoadHeightMapFile(PathFromUtf8(CoreFileName(path)), path.toStdString(),
                                 [&wait] { wait.emplace(); });
        if (load.status == HeightMapLoadStatus::Checked) {
            // The new block takes the old one's place, whatever the checks find.
            ReleaseImage();
            if (load.image) {
                AdoptImage(std::move(*load.image), QFileInfo(path).fileName());
                m_settings.ImageFolder = QFileInfo(path).absolutePath().toStdString();
                m_heightMapFile = load.identity;
            }
        }
    }
    // A file that cannot be opened, or a read that broke off, keeps the image
    // held before, in the preview too, and the controls as they were.
    for (const UserMessage& message : load.messages)
        AfxMessageBox(this, QString::fromStdString(message.text), message.icon);
    if (load.status != HeightMapLoadStatus::Checked)
        return;
    ResetAfterLoad();
    if (!GridFits())
        AfxMessageBox(this, QString::fromLatin1(kMsgNoGridFits), MessageIcon::Exclamation);
}

void CHillwrightDlg::OnDone() {
    if (m_bExporting)
        return;

    // The line on an earlier run must not pass for this run's result.
    ClearExportLine();
    m_pTexturesPage->ApplyToSettings();
    m_pStylePage->ApplySealToSettings(m_settings);
    if (m_pImage && !GridFits()) {
        AfxMessageBox(this, QString::fromLatin1(kMsgNoGridFits), MessageIcon::Exclamation);
        return;
    }
    if (!UpdateData(true))
        return;
    // What the "Style" page shows is what gets written: its boxes are taken in
    // and checked as on a change of page, and the figures follow them.
    if (!UpdateFigures())
        return;
    if (!m_pGeneralPage->UpdateData(true))
        return;
    // Nothing is opened or written with a name that would break the map.
    if (!m_pTexturesPage->CheckTextureNames(
            [this] { m_pTabPages->SelectPage(kTexturesPageIndex); }))
        return;
    if (!m_pTexturesPage->CheckGroundNumbers(
            [this] { m_pTabPages->SelectPage(kTexturesPageIndex); }))
        return;
    if (!m_pEditor->ConfirmBeforeExport())
        return;
    if (m_pStylePage->SealChecked() &&
        !m_pStylePage->CheckSkyTexture([this] { m_pTabPages->SelectPage(kStylePageIndex); }))
        return;
    // A ceiling or a cave that cannot be made is refused with the reason.
    if (!m_pStylePage->CheckOrientation(m_pStylePage->SealChecked(),
                                        TargetOf(m_pGeneralPage->CheckedTarget()).worldBound,
                                        [this] { m_pTabPages->SelectPage(kStylePageIndex); }))
        return;

    ExportOptions options;
    options.gridSize = static_cast<std::uint32_t>(std::max(1L, m_pSlider->GetValue()));
    // As the "Style" page has just taken its boxes in; the run does not read them.
    const CStylePage::StyleOptions style = m_pStylePage->Options();
    options.hFactor = style.hFactor;
    options.xSize = style.xSize;
    options.ySize = style.ySize;
    options.style = m_pStylePage->CheckedStyle();
    options.heightMapFile = m_heightMapFile;
    options.simplify = m_pStylePage->SimplifyOptions();
    options.target = m_pGeneralPage->CheckedTarget();
    options.fit = m_pStylePage->FitChecked();
    options.reserve = m_pStylePage->Reserve();
    options.orientation = m_pStylePage->CheckedOrientation();
    options.gap = style.gap;
    m_pStylePage->ApplySimplifyToSettings(m_settings);
    const QString name = m_pGeneralPage->MapFile();

    const QScopedValueRollback<bool> running(m_bExporting, true);
    std::unique_ptr<IProgress> progress;
    ExportCallbacks callbacks;
    callbacks.confirmLimit = [this](const UserMessage& question) {
        // The user's answer is no part of the wait.
        Desktop().EndWaitCursor();
        const MessageResult answer = AfxMessageBox(this, QString::fromStdString(question.text),
                                                   question.icon, MessageButtons::OkCancel);
        Desktop().BeginWaitCursor();
        return answer == MessageResult::Ok;
    };
    callbacks.progress = [&](std::uint64_t done, std::uint64_t total) {
        // Begun with the writing, so time spent on the question above does
        // not count towards bringing the progress window up.
        if (!progress)
            progress = ProgressDialogs().Begin(this, QStringLiteral("Writing %1...").arg(name));
        // A stop signal cancels the run like the progress window's Cancel.
        return progress->Step(done, total) && !StopRequested();
    };

    ExportResult result;
    QElapsedTimer clock;
    clock.start();
    try {
        const CWaitCursor wait;
        result = RunExport(CoreFileName(name), m_pImage.get(), m_pPalette.get(), options,
                           m_settings, callbacks);
        progress.reset();
    } catch (const std::bad_alloc&) {
        progress.reset();
        result.status = ExportStatus::Failed;
        result.messages = {{"Out of memory.", MessageIcon::Exclamation}};
    }

    if (result.status == ExportStatus::Declined) {
        m_pTabPages->SelectPage(kStylePageIndex);
        return;
    }
    for (std::size_t i = 0; i < result.messages.size(); ++i) {
        const UserMessage& message = result.messages[i];
        QString text = QString::fromStdString(message.text);
        // The reason a file cannot be opened belongs with the refusal.
        if (i == 0 && !result.detail.empty())
            text += QLatin1Char('\n') + QString::fromStdString(result.detail);
        AfxMessageBox(this, text, message.icon);
    }
    if (result.status == ExportStatus::Written) {
        m_nWrittenBrushes = result.brushes;
        ShowExportLine(name, options, clock.elapsed());
    }
}

void CHillwrightDlg::AdoptImage(LoadedImage image, const QString& name) {
    ReleaseImage();
    m_strImageName = name;
    m_pImage = std::make_shared<PackedDib>(std::move(image.dib));
    m_pPalette = std::make_unique<Palette>(std::move(image.palette));
    m_pPreview->SetGrid(1, false);
    m_pPreview->SetImage(m_pImage.get(), m_pPalette.get());
}

void CHillwrightDlg::ReleaseImage() {
    if (m_pPreview)
        m_pPreview->SetImage(nullptr, nullptr);
    if (m_pEditor && !m_bDestroyed)
        m_pEditor->Clear();
    m_strImageName.clear();
    m_pPalette.reset();
    m_pImage.reset();
    m_pLimitsTerrain.reset();
    m_heightMapFile.reset();
}

void CHillwrightDlg::ResetAfterLoad() {
    ClearExportLine();
    if (m_pImage) {
        const DibView dib = m_pImage->View();
        const std::uint32_t width = ImageWidth(dib);
        const std::uint32_t height = ImageHeight(dib);
        SetDlgItemText(this, IDC_IMAGE_SIZE,
                       QStringLiteral("%1x%2")
                           .arg(static_cast<qint64>(width))
                           .arg(static_cast<qint64>(height)));
        m_pSlider->SetMax(static_cast<long>(hw::GridSizeLimit(width, height)));
        m_pSlider->SetValue(1);
        m_nGridSize = 1;
        // Through the exchange, so the box's change notification stays quiet:
        // a maximum of 0 would otherwise have the fresh "1" refused at once.
        UpdateData(false);
    } else {
        // No image, nothing of one: whatever the last image showed goes too.
        SetDlgItemText(this, IDC_IMAGE_SIZE, QString());
        ClearFigures();
    }
    SetDlgItemText(this, IDC_SHOW_GRID, QStringLiteral("Show Grid"));
    m_bGridShown = false;
    // Also after a cancelled file dialog, which adopted nothing: the caption
    // says the grid is off, so the preview shows none.
    m_pPreview->SetGrid(1, false);
    EnableGridControls();
    // The 3D view looks again too: at the new image, or at none.
    if (m_p3DView)
        m_p3DView->OptionsChanged();
    UpdateFigures();
}

bool CHillwrightDlg::GridFits() const {
    return !m_pImage || GridSizeLimit() >= 1;
}

void CHillwrightDlg::EnableGridControls() {
    // An image that no grid size fits has nothing to set: the controls stay
    // off rather than refuse every value with a range of 1 to 0.
    const bool fits = GridFits();
    for (int id : {IDC_GRID_SIZE, IDC_SHOW_GRID})
        if (QWidget* control = GetDlgItem(this, id))
            control->setEnabled(fits);
    m_pSlider->setEnabled(fits);
}

void CHillwrightDlg::OnGridSizeChange() {
    if (IsExchangingData())
        return;
    ClearExportLine();
    if (!GridFits())
        return;
    if (!UpdateData(true))
        return;
    m_pSlider->SetValue(static_cast<long>(m_nGridSize));
    // The preview and the figures show the grid that Done would use. No
    // check of the "Style" page here: a message there at every keystroke in
    // this box would take the focus away from it.
    if (m_bGridShown)
        m_pPreview->SetGrid(static_cast<int>(m_pSlider->GetValue()), true);
    ShowFigures();
}

void CHillwrightDlg::OnSliderMouseUp() {
    if (!GridFits())
        return;
    const long value = m_pSlider->GetValue();
    if (m_bGridShown)
        m_pPreview->SetGrid(static_cast<int>(value), true);
    // Writing the box re-checks it even when its text stays the same (a
    // QLineEdit only signals a real change).
    const QString text = QString::number(value);
    const bool same = GetDlgItemText(this, IDC_GRID_SIZE) == text;
    SetDlgItemText(this, IDC_GRID_SIZE, text);
    if (same)
        OnGridSizeChange();
    UpdateFigures();
}

void CHillwrightDlg::OnSliderKeyUp() {
    OnSliderMouseUp();
}

void CHillwrightDlg::OnShowGrid() {
    if (!GridFits())
        return;
    if (!UpdateData(true))
        return;
    if (!m_pImage)
        return;
    const int size = static_cast<int>(m_pSlider->GetValue());
    if (!m_bGridShown) {
        m_pPreview->SetGrid(size, true);
        SetDlgItemText(this, IDC_SHOW_GRID, QStringLiteral("Hide Grid"));
        m_bGridShown = true;
    } else {
        m_pPreview->SetGrid(size, false);
        SetDlgItemText(this, IDC_SHOW_GRID, QStringLiteral("Show Grid"));
        m_bGridShown = false;
    }
    UpdateFigures();
}

bool CHillwrightDlg::UpdateFigures() {
    // A refresh can start another one from inside itself: selecting the
    // "Style" page hides the page in front, and hidden pages ask for figures.
    // The inner one would only check the same values and report them again.
    if (m_bInUpdateFigures || !m_pStylePage || !m_pGeneralPage)
        return true;
    const QScopedValueRollback<bool> guard(m_bInUpdateFigures, true);

    if (!m_pStylePage->UpdateData(true)) {
        m_pTabPages->SelectPage(kStylePageIndex);
        return false;
    }
    // The 3D view follows the same values, once they pass the same checks.
    if (m_p3DView)
        m_p3DView->StyleValuesTaken();
    ShowFigures();
    return true;
}

void CHillwrightDlg::ShowFigures() {
    if (!m_pImage || !m_pStylePage || !m_pGeneralPage)
        return;
    const DibView dib = m_pImage->View();
    const auto gridSize = static_cast<std::uint32_t>(std::max(1L, m_pSlider->GetValue()));
    const CStylePage::StyleOptions style = m_pStylePage->Options();
    Figures figures = ComputeFigures(ImageWidth(dib), ImageHeight(dib), gridSize, style.hFactor,
                                     style.xSize, style.ySize, m_pStylePage->SealChecked(),
                                     m_pStylePage->CheckedOrientation(), style.gap);
    m_exactFigures = figures;
    // A simplified map's counts are those of its triangulation, which takes
    // the worker that counts the limits line: they follow when it is done.
    // The extents are arithmetic and show at once.
    const bool counting = RecountLimits() && m_bCountingSimplified;
    if (counting) {
        // Until then the counts shown are not this map's: theirs, when they
        // come, are no change (a map written meanwhile keeps its line).
        for (const std::size_t i :
             {CGeneralPage::kPolyhedrons, CGeneralPage::kFaces, CGeneralPage::kSurFaces})
            m_shownFigures[i].clear();
        ShowFigureTexts(FigureTexts(figures), {CGeneralPage::kMaxMapSize});
    } else
        ShowFigureTexts(FigureTexts(figures), {CGeneralPage::kPolyhedrons, CGeneralPage::kFaces,
                                               CGeneralPage::kMaxMapSize, CGeneralPage::kSurFaces});
}

std::array<QString, 4> CHillwrightDlg::FigureTexts(const Figures& figures) {
    return {QString::number(figures.polyhedrons), QString::number(figures.faces),
            QString::fromStdString(FormatMaxMapSize(figures)), QString::number(figures.surFaces)};
}

void CHillwrightDlg::ShowFigureTexts(const std::array<QString, 4>& texts,
                                     std::initializer_list<std::size_t> which) {
    bool changed = false;
    for (const std::size_t i : which) {
        changed = changed || (!m_shownFigures[i].isEmpty() && m_shownFigures[i] != texts[i]);
        m_shownFigures[i] = texts[i];
    }
    m_pGeneralPage->ShowFigures(texts, which);
    // A map of other figures is not the one just written.
    if (changed)
        ClearExportLine();
}

void CHillwrightDlg::OnLimitsCounted() {
    if (!m_pGeneralPage)
        return;
    const TerrainPrismsSummary& summary = m_pLimits->Summary();
    if (!summary.simplified)
        return;
    // What the map holds beside its terrain (a sky box) stays.
    Figures figures = m_exactFigures;
    // A cave's exact map has both layers' cells.
    const std::uint64_t cells =
        figures.cellsAcross * figures.cellsDown * LayerCount(m_pStylePage->CheckedOrientation());
    const std::uint64_t brushes = summary.refused ? 0 : summary.brushes;
    figures.polyhedrons = figures.polyhedrons - 2 * cells + brushes;
    figures.faces = figures.faces - 10 * cells + 5 * brushes;
    figures.surFaces = figures.surFaces - 2 * cells + brushes;
    ShowFigureTexts(FigureTexts(figures),
                    {CGeneralPage::kPolyhedrons, CGeneralPage::kFaces, CGeneralPage::kSurFaces});
}

void CHillwrightDlg::OnLimitsSlow() {
    // The shown counts are those of the options before: say they are coming.
    if (!m_pGeneralPage || !m_bCountingSimplified)
        return;
    const QString counting = CountingText();
    m_pGeneralPage->ShowFigures(
        {counting, counting, counting, counting},
        {CGeneralPage::kPolyhedrons, CGeneralPage::kFaces, CGeneralPage::kSurFaces});
}

bool CHillwrightDlg::RecountLimits() {
    m_bCountingSimplified = false;
    if (!m_pLimits || !m_pImage || !m_pPalette || !m_pStylePage || !m_pTexturesPage || m_bDestroyed)
        return false;
    if (!m_pLimitsTerrain) {
        try {
            // The count reads the image's own rows and keeps the image alive.
            m_pLimitsTerrain = CCountedTerrain::Of(m_pImage, *m_pPalette);
        } catch (const std::exception&) {
            // An image whose rows are not all there gives no count.
            m_pLimits->Clear();
            return false;
        }
    }
    TerrainInput in = m_pLimitsTerrain->in;
    in.gridSize = static_cast<std::uint32_t>(std::max(1L, m_pSlider->GetValue()));
    const CStylePage::StyleOptions style = m_pStylePage->Options();
    in.hFactor = style.hFactor;
    in.xSize = style.xSize;
    in.ySize = style.ySize;
    in.orientation = m_pStylePage->CheckedOrientation();
    in.gap = style.gap;
    AppSettings settings = m_settings;
    // The colour method as the Textures page shows it, as Done would take it.
    m_pTexturesPage->TakeColourMethod(settings);
    settings.SealInSkyBox = StoredFlag(m_pStylePage->SealChecked());
    settings.VisTerrain = StoredVisTerrain(m_pStylePage->CheckedVis());
    const SimplifyOptions simplify = m_pStylePage->SimplifyOptions();
    const TargetId target = m_pGeneralPage->CheckedTarget();
    std::optional<FitOptions> fit;
    if (m_pStylePage->FitChecked()) {
        fit.emplace();
        fit->target = target;
        fit->reserve = m_pStylePage->Reserve();
    }
    m_bCountingSimplified = simplify.Enabled() || fit;
    m_pLimits->Count(m_pLimitsTerrain, in, settings, m_pStylePage->CheckedStyle(), simplify, target,
                     fit);
    return true;
}

void CHillwrightDlg::ClearFigures() {
    if (!m_pGeneralPage)
        return;
    m_pGeneralPage->ClearFigures();
    m_shownFigures = {};
    m_bCountingSimplified = false;
    if (m_pLimits)
        m_pLimits->Clear();
}

void CHillwrightDlg::done(int result) {
    QDialog::done(result);
    OnDestroy();
}

void CHillwrightDlg::OnDestroy() {
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    delete m_p3DView;
    delete m_pEditPanel;
    if (m_pTexturesPage)
        m_pTexturesPage->ApplyToSettings();
    if (m_pStylePage) {
        m_pStylePage->ApplySealToSettings(m_settings);
        m_pStylePage->ApplySimplifyToSettings(m_settings);
    }
    ReleaseImage();
    if (m_pTabPages)
        m_pTabPages->RemoveAllPages();
    delete m_pGeneralPage;
    m_pGeneralPage = nullptr;
    delete m_pStylePage;
    m_pStylePage = nullptr;
    delete m_pTexturesPage;
    m_pTexturesPage = nullptr;
}

} // namespace hw
