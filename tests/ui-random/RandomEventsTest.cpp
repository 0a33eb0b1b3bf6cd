// The main dialog under a long run of random events, as a careless user would
// give them: clicks, double and right clicks, drags, keys and typing anywhere,
// page changes, "New..." with good and bad values, loads of good and broken
// files, strokes of every editing tool, undos and redos, exports, saves of the
// heights and closing (the dialog is opened again). Every kind of event comes
// at least once in every run. Whatever would block (a message box, a file
// dialog, a modal dialog, a progress window, a menu, the shell) answers at
// random without a loop of its own. Built with AddressSanitizer, the run ends
// with no crash, no failed assertion and no leak.
//
// The seed is random unless given and is printed first, with the command that
// runs the same events again:
//   HW_RANDOM_SEED=<seed> HW_RANDOM_EVENTS=<count> hw_random_event_tests
// HW_RANDOM_VERBOSE=1 prints every event as it is given.

#include "image/PackedDib.h"
#include "platform/DialogTemplate.h"
#include "platform/Platform.h"
#include "platform/Progress.h"
#include "platform/ShellOpen.h"
#include "settings/AppSettings.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DialogControls.h"
#include "tests/support/PgmBuilder.h"
#include "tests/support/UiFakes.h"
#include "tests/support/Waiting.h"
#include "ui/C3DViewWnd.h"
#include "ui/CEditPanel.h"
#include "ui/CGeneralPage.h"
#include "ui/CHeightEditor.h"
#include "ui/CHillwrightDlg.h"
#include "ui/CNewMapDlg.h"
#include "ui/CPageTabCtrl.h"
#include "ui/Resource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifndef HW_RANDOM_EVENTS_DEFAULT
#define HW_RANDOM_EVENTS_DEFAULT 300
#endif

namespace {

namespace fs = std::filesystem;

using Rng = std::mt19937_64;

std::uint64_t Below(Rng& rng, std::uint64_t n) {
    return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng);
}
int Between(Rng& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}
bool Chance(Rng& rng, double p) {
    return std::bernoulli_distribution(p)(rng);
}
template <class T> const T& Pick(Rng& rng, const std::vector<T>& from) {
    return from[static_cast<std::size_t>(Below(rng, from.size()))];
}

enum class Event {
    Click,
    DoubleClick,
    RightClick,
    Drag,
    Key,
    Type,
    Page,
    New,
    Load,
    Stroke,
    Undo,
    Done,
    Save,
    Close,
};
constexpr std::array kEvents = {Event::Click, Event::DoubleClick, Event::RightClick, Event::Drag,
                                Event::Key,   Event::Type,        Event::Page,       Event::New,
                                Event::Load,  Event::Stroke,      Event::Undo,       Event::Done,
                                Event::Save,  Event::Close};
// How often each comes after the first round, in the order above.
constexpr std::array<int, kEvents.size()> kWeights = {20, 4, 3, 8, 14, 10, 6, 3, 3, 12, 7, 2, 2, 1};

const char* Name(Event e) {
    switch (e) {
    case Event::Click:
        return "click";
    case Event::DoubleClick:
        return "double click";
    case Event::RightClick:
        return "right click";
    case Event::Drag:
        return "drag";
    case Event::Key:
        return "key";
    case Event::Type:
        return "typing";
    case Event::Page:
        return "page";
    case Event::New:
        return "new";
    case Event::Load:
        return "load";
    case Event::Stroke:
        return "stroke";
    case Event::Undo:
        return "undo";
    case Event::Done:
        return "done";
    case Event::Save:
        return "save";
    case Event::Close:
        return "close";
    }
    return "?";
}

// What the run says it did, the last few events kept for a failure's message.
class CEventLog {
  public:
    explicit CEventLog(bool verbose) : m_bVerbose(verbose) {}
    void Add(const std::string& line) {
        if (m_bVerbose) {
            std::printf("  %s\n", line.c_str());
            std::fflush(stdout);
        }
        m_last.push_back(line);
        if (m_last.size() > 25)
            m_last.pop_front();
    }
    std::string Last() const {
        std::string text;
        for (const std::string& line : m_last)
            text += "  " + line + "\n";
        return text;
    }

  private:
    bool m_bVerbose;
    std::deque<std::string> m_last;
};

// Message boxes answered at random among their buttons.
class CRandomBoxes final : public hw::IMessageBoxes {
  public:
    CRandomBoxes(Rng& rng, CEventLog& log) : m_rng(rng), m_log(log) { hw::SetMessageBoxes(this); }
    ~CRandomBoxes() override { hw::SetMessageBoxes(nullptr); }
    CRandomBoxes(const CRandomBoxes&) = delete;
    CRandomBoxes& operator=(const CRandomBoxes&) = delete;

    hw::MessageResult Show(QWidget*, const QString& text, hw::MessageIcon,
                           hw::MessageButtons buttons) override {
        ++shown;
        hw::MessageResult answer = hw::MessageResult::Ok;
        if (buttons == hw::MessageButtons::OkCancel)
            answer = Chance(m_rng, 0.5) ? hw::MessageResult::Ok : hw::MessageResult::Cancel;
        else if (buttons == hw::MessageButtons::SaveDiscardCancel)
            answer = Pick(m_rng, std::vector{hw::MessageResult::Save, hw::MessageResult::Discard,
                                             hw::MessageResult::Cancel});
        m_log.Add("    box: " + text.left(70).simplified().toStdString());
        return answer;
    }
    int shown = 0;

  private:
    Rng& m_rng;
    CEventLog& m_log;
};

// File dialogs: a height map of the run's set to open, a new or an existing
// file of the run's folder to save, or cancelled.
class CRandomFiles final : public hw::IFileDialogs {
  public:
    CRandomFiles(Rng& rng, CEventLog& log, std::vector<QString> heightMaps, QString folder)
        : m_rng(rng), m_log(log), m_heightMaps(std::move(heightMaps)), m_folder(std::move(folder)) {
        hw::SetFileDialogs(this);
    }
    ~CRandomFiles() override { hw::SetFileDialogs(nullptr); }
    CRandomFiles(const CRandomFiles&) = delete;
    CRandomFiles& operator=(const CRandomFiles&) = delete;

    QString Choose(QWidget*, const hw::FileDialogRequest& request) override {
        QString path;
        // A height map to open; any other file (the map file's "...", which
        // opens with the create prompt) is one of the run's own to write.
        const bool open = !request.save && request.filterPattern.contains(QLatin1String("*.bmp"));
        if (!Chance(m_rng, 0.15)) {
            if (open)
                path = Pick(m_rng, m_heightMaps);
            else
                path = m_folder + QStringLiteral("/saved%1.%2")
                                      .arg(Below(m_rng, 4))
                                      .arg(request.defaultExtension.isEmpty()
                                               ? QStringLiteral("png")
                                               : request.defaultExtension);
        }
        // Whatever the run writes stays in its folder: nothing outside it is
        // ever offered, the samples included (they are copied in).
        EXPECT_TRUE(path.isEmpty() || path.startsWith(m_folder + QLatin1Char('/')))
            << qPrintable(path);
        m_log.Add("    file dialog: " +
                  (path.isEmpty() ? std::string("cancelled")
                                  : QDir(m_folder).relativeFilePath(path).toStdString()));
        return path;
    }

  private:
    Rng& m_rng;
    CEventLog& m_log;
    std::vector<QString> m_heightMaps;
    QString m_folder;
};

// Progress that a user cancels after a few steps, or lets run: a long export
// is always cut short, so the run stays within its time.
class CRandomProgress final : public hw::IProgressDialogs {
  public:
    explicit CRandomProgress(Rng& rng) : m_rng(rng) { hw::SetProgressDialogs(this); }
    ~CRandomProgress() override { hw::SetProgressDialogs(nullptr); }
    CRandomProgress(const CRandomProgress&) = delete;
    CRandomProgress& operator=(const CRandomProgress&) = delete;

    std::unique_ptr<hw::IProgress> Begin(QWidget*, const QString&) override {
        return std::make_unique<Job>(static_cast<int>(Below(m_rng, 40)) + 1);
    }

  private:
    struct Job final : hw::IProgress {
        explicit Job(int steps) : m_nLeft(steps) {}
        bool Step(std::uint64_t, std::uint64_t) override { return --m_nLeft > 0; }
        int m_nLeft;
    };
    Rng& m_rng;
};

// Opens nothing: the help page and the About box's links go nowhere.
class CQuietShell final : public hw::IShell {
  public:
    CQuietShell() { hw::SetShell(this); }
    ~CQuietShell() override { hw::SetShell(nullptr); }
    CQuietShell(const CQuietShell&) = delete;
    CQuietShell& operator=(const CQuietShell&) = delete;
    bool OpenUrl(const QUrl&) override { return true; }
    QString HtmlHandlerCommand() override { return {}; }
    int StartProgram(const QString&, const QStringList&) override { return hw::kOpenSucceeded; }
};

// The widgets a click may reach: everything shown and enabled in the
// program's windows, the windows too, in an order that does not change from
// one run to the next.
std::vector<QWidget*> Targets(std::initializer_list<QWidget*> windows) {
    std::vector<QWidget*> targets;
    for (QWidget* window : windows) {
        if (!window || !window->isVisible())
            continue;
        targets.push_back(window);
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->isVisible() && w->isEnabled() && w->width() > 0 && w->height() > 0)
                targets.push_back(w);
        }
    }
    return targets;
}

QPoint Inside(Rng& rng, const QWidget* w) {
    return {Between(rng, 0, std::max(0, w->width() - 1)),
            Between(rng, 0, std::max(0, w->height() - 1))};
}

std::string Describe(const QWidget* w) {
    std::string text = w->metaObject()->className();
    if (!w->objectName().isEmpty())
        text += " " + w->objectName().toStdString();
    return text;
}

// Text a user might type into a box: numbers good and bad, and junk. No path
// separators, so a map file name stays in the run's folder.
QString RandomText(Rng& rng) {
    switch (Below(rng, 6)) {
    case 0:
        return QString::number(Between(rng, 0, 9));
    case 1:
        return QString::number(Between(rng, 1, 300));
    case 2:
        return QString::number(Below(rng, 100000));
    case 3:
        return QStringLiteral("99999999999");
    case 4:
        return {};
    default: {
        static const QString alphabet = QStringLiteral("abcxyzAZ019 _-.#");
        QString text;
        for (int i = Between(rng, 1, 8); i > 0; --i)
            text +=
                alphabet[static_cast<int>(Below(rng, static_cast<std::uint64_t>(alphabet.size())))];
        return text;
    }
    }
}

// The headless platform says, at every menu and every window brought
// forward, what it cannot do; thousands of those lines would bury the rest.
QtMessageHandler g_previousHandler = nullptr;
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

class RandomEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        g_previousHandler = qInstallMessageHandler(QuietHandler);
        ASSERT_TRUE(folder.isValid());
        // Relative map file names, typed at random, land in the run's folder.
        previousFolder = QDir::currentPath();
        QDir::setCurrent(folder.path());
        WriteHeightMaps();
    }
    void TearDown() override {
        dlg.reset();
        QApplication::processEvents();
        QDir::setCurrent(previousFolder);
        qInstallMessageHandler(g_previousHandler);
    }

    // The loads' choice: the samples, and small files of every kind the
    // load refuses or takes, and one that is not there.
    void WriteHeightMaps() {
        const fs::path dir = folder.path().toStdString();
        // Copies of the samples: a map or the heights may be saved over the
        // file loaded, once the user says yes.
        const fs::path samples = HW_SAMPLES_DIR;
        for (const char* name : {"hills.bmp", "crater.bmp", "coloured.bmp", "rough.pgm"}) {
            sampleBytes.push_back(ReadBytes(samples / name));
            std::error_code error;
            fs::copy_file(samples / name, dir / name, error);
            ASSERT_FALSE(error) << name << ": " << error.message();
            heightMaps.push_back(QString::fromStdString((dir / name).generic_string()));
        }
        auto add = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
            ASSERT_TRUE(hw::test::WriteFileBytes(dir / name, bytes));
            heightMaps.push_back(QString::fromStdString((dir / name).generic_string()));
        };
        for (const auto& [name, width, height] :
             {std::tuple{"tiny.bmp", 2u, 2u}, std::tuple{"line.bmp", 1u, 9u},
              std::tuple{"small.bmp", 17u, 11u}}) {
            hw::test::Bmp8 bmp;
            bmp.rows = hw::test::MakeRows(width, height, [](std::uint32_t x, std::uint32_t y) {
                return static_cast<int>((x * 37 + y * 11) & 0xFF);
            });
            bmp.palette = hw::test::GreyPalette();
            add(name, hw::test::MakeBmp(bmp));
        }
        std::vector<std::uint32_t> samples16;
        for (std::uint32_t i = 0; i < 50 * 40; ++i)
            samples16.push_back((i * 977u) % 65536u);
        add("wide.pgm", hw::test::MakePgm("P5\n50 40\n65535\n", samples16, true));
        add("broken.bmp", {'B', 'M', 1, 2, 3});
        add("text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
        heightMaps.push_back(QString::fromStdString((dir / "missing.bmp").generic_string()));
    }

    void Open() {
        dlg = std::make_unique<hw::CHillwrightDlg>(settings);
        hw::SetDlgItemText(dlg->GeneralPage(), hw::IDC_MAP_FILE, QStringLiteral("random.map"));
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get(), hw::test::kWaitMs));
    }

    std::vector<QWidget*> Targets() const {
        return ::Targets({dlg.get(), dlg->EditPanel(), dlg->View3D()});
    }

    // The window of w in front and active, as a user's click or key there
    // would have it (the platform does it later, or not at all, on its own).
    static void Activate(QWidget* w) {
        if (!w)
            return;
        QWidget* window = w->window();
        if (QApplication::activeWindow() == window)
            return;
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, 5000);
    }

    // One event of that kind, given as the user would.
    void Give(Event event, Rng& rng, CEventLog& log, int n) {
        const std::string head = std::to_string(n) + " " + Name(event);
        switch (event) {
        case Event::Click:
        case Event::DoubleClick: {
            QPointer<QWidget> w = Pick(rng, Targets());
            Activate(w);
            const QPoint at = Inside(rng, w);
            const Qt::KeyboardModifiers mods =
                Chance(rng, 0.1)
                    ? Pick(rng, std::vector<Qt::KeyboardModifiers>{Qt::ShiftModifier,
                                                                   Qt::ControlModifier})
                    : Qt::KeyboardModifiers{};
            log.Add(head + " " + Describe(w));
            if (event == Event::DoubleClick)
                QTest::mouseDClick(w, Qt::LeftButton, mods, at);
            else
                QTest::mouseClick(w, Qt::LeftButton, mods, at);
            break;
        }
        case Event::RightClick: {
            QPointer<QWidget> w = Pick(rng, Targets());
            Activate(w);
            const QPoint at = Inside(rng, w);
            log.Add(head + " " + Describe(w));
            if (Chance(rng, 0.5)) {
                QTest::mouseClick(w, Qt::RightButton, {}, at);
                if (!w)
                    break;
            }
            QContextMenuEvent request(Chance(rng, 0.5) ? QContextMenuEvent::Mouse
                                                       : QContextMenuEvent::Keyboard,
                                      at, w->mapToGlobal(at));
            QCoreApplication::sendEvent(w, &request);
            break;
        }
        case Event::Drag: {
            std::vector<QWidget*> targets = Targets();
            QPointer<QWidget> w = Chance(rng, 0.3)   ? hw::test::PreviewOf(*dlg)
                                  : Chance(rng, 0.3) ? hw::test::Slider(*dlg)
                                                     : Pick(rng, targets);
            if (!w || !w->isVisible())
                w = Pick(rng, targets);
            Activate(w);
            QPoint at = Inside(rng, w);
            const Qt::MouseButton button = Chance(rng, 0.85) ? Qt::LeftButton : Qt::RightButton;
            log.Add(head + " " + Describe(w));
            QTest::mousePress(w, button, {}, at);
            for (int i = Between(rng, 1, 6); i > 0 && w; --i) {
                at += QPoint(Between(rng, -40, 40), Between(rng, -40, 40));
                QTest::mouseMove(w, at);
            }
            if (w)
                QTest::mouseRelease(w, button, {}, at);
            break;
        }
        case Event::Key: {
            struct Key {
                int key;
                Qt::KeyboardModifiers mods;
            };
            static const std::vector<Key> keys = {
                {Qt::Key_Tab, {}},
                {Qt::Key_Backtab, Qt::ShiftModifier},
                {Qt::Key_Left, {}},
                {Qt::Key_Right, {}},
                {Qt::Key_Up, {}},
                {Qt::Key_Down, {}},
                {Qt::Key_Return, {}},
                {Qt::Key_Space, {}},
                {Qt::Key_Home, {}},
                {Qt::Key_End, {}},
                {Qt::Key_PageUp, {}},
                {Qt::Key_PageDown, {}},
                {Qt::Key_Delete, {}},
                {Qt::Key_Backspace, {}},
                {Qt::Key_0, {}},
                {Qt::Key_5, {}},
                {Qt::Key_9, {}},
                {Qt::Key_A, {}},
                {Qt::Key_W, {}},
                {Qt::Key_Plus, {}},
                {Qt::Key_Minus, {}},
                {Qt::Key_F1, {}},
                {Qt::Key_F10, Qt::ShiftModifier},
                {Qt::Key_Menu, {}},
                {Qt::Key_Tab, Qt::ControlModifier},
                {Qt::Key_PageDown, Qt::ControlModifier},
                {Qt::Key_PageUp, Qt::ControlModifier},
                {Qt::Key_Z, Qt::ControlModifier},
                {Qt::Key_Y, Qt::ControlModifier},
                {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
                {Qt::Key_E, Qt::ControlModifier},
                {Qt::Key_N, Qt::ControlModifier},
                {Qt::Key_S, Qt::ControlModifier},
                {Qt::Key_3, Qt::ControlModifier},
                {Qt::Key_A, Qt::ControlModifier},
            };
            const Key& key = Pick(rng, keys);
            // Where the focus is may follow a count that ends in the
            // background; the widget is chosen by the seed alone, so that
            // the same seed gives the same run.
            QWidget* to = Pick(rng, Targets());
            Activate(to);
            log.Add(head + " " + QKeySequence(key.key | key.mods).toString().toStdString() +
                    " to " + Describe(to));
            QTest::keyClick(to, static_cast<Qt::Key>(key.key), key.mods);
            break;
        }
        case Event::Type: {
            std::vector<QLineEdit*> boxes;
            for (QWidget* w : Targets())
                if (auto* box = qobject_cast<QLineEdit*>(w))
                    boxes.push_back(box);
            if (boxes.empty())
                break;
            QLineEdit* box = Pick(rng, boxes);
            Activate(box);
            const QString text = RandomText(rng);
            log.Add(head + " '" + text.toStdString() + "' into " + Describe(box));
            hw::test::Retype(box, text);
            break;
        }
        case Event::Page: {
            QTabBar* bar = hw::test::Tabs(*dlg)->tabBar();
            const int index =
                static_cast<int>(Below(rng, static_cast<std::uint64_t>(bar->count())));
            log.Add(head + " " + std::to_string(index));
            Activate(dlg.get());
            if (Chance(rng, 0.7))
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
            else
                QTest::keyClick(dlg.get(), Qt::Key_Tab, Qt::ControlModifier);
            break;
        }
        case Event::New:
            log.Add(head);
            Activate(dlg.get());
            if (Chance(rng, 0.5))
                QTest::keyClick(dlg.get(), Qt::Key_N, Qt::ControlModifier);
            else
                dlg->OnNewMap();
            break;
        case Event::Load:
            log.Add(head);
            Activate(dlg.get());
            if (auto* load = hw::GetDlgItemAs<QAbstractButton>(dlg.get(), hw::IDC_LOAD))
                QTest::mouseClick(load, Qt::LeftButton);
            break;
        case Event::Stroke: {
            if (!dlg->EditPanel() || !dlg->EditPanel()->isVisible())
                dlg->OnEditHeights();
            QPointer<hw::CEditPanel> panel = dlg->EditPanel();
            if (!panel)
                break;
            const auto tool = static_cast<hw::EditTool>(Below(rng, 5));
            const auto shape = static_cast<hw::BrushShape>(Below(rng, 2));
            if (QAbstractButton* b = panel->ToolButton(tool); b && b->isEnabled())
                b->click();
            if (QAbstractButton* b = panel->ShapeButton(shape); b && b->isEnabled())
                b->click();
            if (Chance(rng, 0.3))
                panel->RadiusBox()->setValue(Between(rng, panel->RadiusBox()->minimum(),
                                                     std::min(80, panel->RadiusBox()->maximum())));
            if (Chance(rng, 0.3))
                panel->StrengthBox()->setValue(
                    Between(rng, panel->StrengthBox()->minimum(), panel->StrengthBox()->maximum()));
            if (Chance(rng, 0.2))
                panel->HeightBox()->setValue(
                    Between(rng, panel->HeightBox()->minimum(), panel->HeightBox()->maximum()));
            QPointer<QWidget> view = hw::test::PreviewOf(*dlg);
            Activate(view);
            QPoint at = Inside(rng, view);
            log.Add(head + " tool " + std::to_string(static_cast<int>(tool)) + " shape " +
                    std::to_string(static_cast<int>(shape)));
            QTest::mousePress(view, Qt::LeftButton, {}, at);
            for (int i = Between(rng, 0, 8); i > 0 && view; --i) {
                at += QPoint(Between(rng, -20, 20), Between(rng, -20, 20));
                QTest::mouseMove(view, at);
            }
            if (view)
                QTest::mouseRelease(view, Qt::LeftButton, {}, at);
            break;
        }
        case Event::Undo: {
            QPointer<hw::CEditPanel> panel = dlg->EditPanel();
            const int way = static_cast<int>(Below(rng, 4));
            log.Add(head + " " + std::to_string(way));
            if (way >= 2 && panel && panel->isVisible()) {
                QWidget* button = way == 2 ? panel->UndoButton() : panel->RedoButton();
                Activate(button);
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            }
            QWidget* view = hw::test::PreviewOf(*dlg);
            Activate(view);
            view->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(view, way == 1 ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
            break;
        }
        case Event::Done:
            log.Add(head);
            Activate(dlg.get());
            if (auto* done = hw::GetDlgItemAs<QAbstractButton>(dlg.get(), hw::IDOK))
                QTest::mouseClick(done, Qt::LeftButton);
            break;
        case Event::Save:
            log.Add(head);
            Activate(dlg.get());
            if (Chance(rng, 0.5))
                QTest::keyClick(dlg.get(), Qt::Key_S, Qt::ControlModifier);
            else
                dlg->OnSaveHeightMap();
            break;
        case Event::Close:
            log.Add(head);
            Activate(dlg.get());
            if (Chance(rng, 0.5))
                QTest::keyClick(dlg.get(), Qt::Key_Escape);
            else if (auto* close = hw::GetDlgItemAs<QAbstractButton>(dlg.get(), hw::IDCANCEL))
                QTest::mouseClick(close, Qt::LeftButton);
            break;
        }
    }

    static std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Nothing outside the run's folder is written: the samples stay as they were.
    void ExpectSamplesUntouched() const {
        const fs::path samples = HW_SAMPLES_DIR;
        std::size_t i = 0;
        for (const char* name : {"hills.bmp", "crater.bmp", "coloured.bmp", "rough.pgm"})
            EXPECT_TRUE(ReadBytes(samples / name) == sampleBytes.at(i++)) << name;
    }

    QTemporaryDir folder;
    QString previousFolder;
    std::vector<std::vector<std::uint8_t>> sampleBytes;
    std::vector<QString> heightMaps;
    hw::AppSettings settings = hw::DefaultSettings();
    std::unique_ptr<hw::CHillwrightDlg> dlg;
};

// Fills in the New Height Map dialog, mostly with good values.
int AnswerNewMap(Rng& rng, QDialog& d, CEventLog& log) {
    const int kinds[] = {hw::IDC_NEW_ROUGH, hw::IDC_NEW_WAVES, hw::IDC_NEW_FLAT};
    if (auto* kind = hw::GetDlgItemAs<QAbstractButton>(&d, kinds[Below(rng, 3)]))
        kind->click();
    const std::vector<QString> sizes = {
        QStringLiteral("2"),  QStringLiteral("3"),   QStringLiteral("9"),   QStringLiteral("40"),
        QStringLiteral("64"), QStringLiteral("129"), QStringLiteral("200"), QStringLiteral("257")};
    for (int attempt = 0; attempt < 3; ++attempt) {
        for (const int id :
             {hw::IDC_NEW_WIDTH, hw::IDC_NEW_HEIGHT, hw::IDC_NEW_SEED, hw::IDC_NEW_RELIEF}) {
            auto* box = hw::GetDlgItemAs<QLineEdit>(&d, id);
            if (!box || !box->isEnabled() || Chance(rng, 0.3))
                continue;
            QString text;
            if (Chance(rng, 0.15))
                text = RandomText(rng);
            else if (id == hw::IDC_NEW_WIDTH || id == hw::IDC_NEW_HEIGHT)
                text = Chance(rng, 0.01) ? QStringLiteral("513") : Pick(rng, sizes);
            else
                text = QString::number(Below(rng, 65536));
            hw::test::Retype(box, text);
        }
        log.Add("    new: " + hw::GetDlgItemText(&d, hw::IDC_NEW_WIDTH).toStdString() + "x" +
                hw::GetDlgItemText(&d, hw::IDC_NEW_HEIGHT).toStdString());
        QAbstractButton* button =
            hw::GetDlgItemAs<QAbstractButton>(&d, Chance(rng, 0.9) ? hw::IDOK : hw::IDCANCEL);
        if (button)
            button->click();
        if (!d.isVisible() || d.result() == QDialog::Accepted)
            return d.result();
    }
    d.reject();
    return d.result();
}

// The program's own modal dialogs: New Height Map filled in, the About box
// clicked about in and closed.
class CRandomModal final : public hw::IModalDialogs {
  public:
    CRandomModal(Rng& rng, CEventLog& log) : m_rng(rng), m_log(log) { hw::SetModalDialogs(this); }
    ~CRandomModal() override { hw::SetModalDialogs(nullptr); }
    CRandomModal(const CRandomModal&) = delete;
    CRandomModal& operator=(const CRandomModal&) = delete;

    int Run(QDialog& dialog) override {
        ++runs;
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        int result = QDialog::Rejected;
        if (qobject_cast<hw::CNewMapDlg*>(&dialog)) {
            result = AnswerNewMap(m_rng, dialog, m_log);
        } else {
            m_log.Add("    modal: " + dialog.windowTitle().toStdString());
            for (int i = Between(m_rng, 0, 3); i > 0; --i) {
                const QList<QWidget*> children = dialog.findChildren<QWidget*>();
                const std::vector<QWidget*> inside(children.begin(), children.end());
                if (inside.empty())
                    break;
                QWidget* w = Pick(m_rng, inside);
                QTest::mouseClick(w, Qt::LeftButton, {}, Inside(m_rng, w));
            }
        }
        dialog.hide();
        return result;
    }
    int runs = 0;

  private:
    Rng& m_rng;
    CEventLog& m_log;
};

struct RunOptions {
    std::uint64_t seed = 0;
    int events = HW_RANDOM_EVENTS_DEFAULT;
    bool verbose = false;
};

RunOptions OptionsFromEnvironment() {
    RunOptions o;
    bool ok = false;
    const qulonglong seed = qEnvironmentVariable("HW_RANDOM_SEED").toULongLong(&ok);
    o.seed = ok ? seed
                : static_cast<std::uint64_t>(
                      std::chrono::system_clock::now().time_since_epoch().count()) ^
                      std::random_device{}();
    const int events = qEnvironmentVariableIntValue("HW_RANDOM_EVENTS", &ok);
    if (ok && events > 0)
        o.events = events;
    o.verbose = qEnvironmentVariableIntValue("HW_RANDOM_VERBOSE") != 0;
    return o;
}

TEST_F(RandomEvents, TheDialogSurvivesThemAll) {
    const RunOptions options = OptionsFromEnvironment();
    const std::string replay =
        "HW_RANDOM_SEED=" + std::to_string(options.seed) +
        " HW_RANDOM_EVENTS=" + std::to_string(options.events) + " QT_QPA_PLATFORM=offscreen " +
        QCoreApplication::applicationFilePath().toStdString() + " --gtest_filter=RandomEvents.*";
    std::printf("Random events: seed %llu, %d events. The same run again:\n  %s\n",
                static_cast<unsigned long long>(options.seed), options.events, replay.c_str());
    std::fflush(stdout);

    Rng rng(options.seed);
    CEventLog log(options.verbose);
    hw::test::CDesktopRecorder desktop;
    CRandomBoxes boxes(rng, log);
    CRandomFiles files(rng, log, heightMaps, folder.path());
    CRandomProgress progress(rng);
    CRandomModal modal(rng, log);
    CQuietShell shell;

    // A menu runs a loop of its own: this picks an entry of it or none, and
    // closes it, once for each menu.
    QPointer<QMenu> seenMenu;
    QTimer menus;
    menus.setInterval(1);
    QObject::connect(&menus, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu == seenMenu)
            return;
        seenMenu = menu;
        std::vector<QAction*> entries;
        for (QAction* action : menu->actions())
            if (action->isEnabled() && !action->isSeparator())
                entries.push_back(action);
        QAction* chosen = !entries.empty() && Chance(rng, 0.4) ? Pick(rng, entries) : nullptr;
        log.Add("    menu: " + (chosen ? chosen->text().toStdString() : std::string("closed")));
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    menus.start();

    Open();
    std::map<Event, int> counts;
    int reopened = 0;
    std::discrete_distribution<std::size_t> weighted(kWeights.begin(), kWeights.end());
    std::array<Event, kEvents.size()> firstRound = kEvents;
    std::shuffle(firstRound.begin(), firstRound.end(), rng);

    for (int n = 0; n < options.events; ++n) {
        const Event event = n < static_cast<int>(firstRound.size())
                                ? firstRound[static_cast<std::size_t>(n)]
                                : kEvents[weighted(rng)];
        ++counts[event];
        Give(event, rng, log, n);
        QApplication::processEvents();

        // A closed dialog is opened again, as the program starts again.
        if (!dlg->isVisible()) {
            log.Add("    (dialog closed: opened again)");
            dlg.reset();
            QApplication::processEvents();
            Open();
            ++reopened;
        }
        // Nothing is left half done: no wait cursor stands, and the size line
        // is that of the image held.
        ASSERT_EQ(desktop.depth, 0) << "after event " << n << "\n" << log.Last() << replay;
        if (const hw::PackedDib* image = dlg->Image()) {
            const hw::DibView dib = image->View();
            ASSERT_EQ(hw::GetDlgItemText(dlg.get(), hw::IDC_IMAGE_SIZE),
                      QStringLiteral("%1x%2").arg(hw::ImageWidth(dib)).arg(hw::ImageHeight(dib)))
                << "after event " << n << "\n"
                << log.Last() << replay;
        }
        if (HasFailure())
            break;
    }
    menus.stop();
    // The counts still running end with the dialog.
    dlg.reset();
    QApplication::processEvents();

    ExpectSamplesUntouched();
    std::printf("Events given:");
    for (const Event e : kEvents) {
        std::printf(" %s %d,", Name(e), counts[e]);
        EXPECT_GT(counts[e], 0) << Name(e);
    }
    std::printf(" message boxes %d, modal dialogs %d, reopened %d\n", boxes.shown, modal.runs,
                reopened);
    if (HasFailure())
        std::printf("The same run again:\n  %s\n", replay.c_str());
}

} // namespace
