#pragma once
// What the load and export tests share: one log that the message boxes, the
// wait cursor and the progress window write into, so a test sees what
// happened in which order; a file dialog that answers a path; height maps
// written as files; and a shown main dialog driven through its buttons.

#include "cli/CliApp.h"
#include "image/LoadChecks.h"
#include "platform/DialogTemplate.h"
#include "platform/Platform.h"
#include "platform/Progress.h"
#include "settings/AppSettings.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DialogControls.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/UiFakes.h"
#include "ui/CGeneralPage.h"
#include "ui/CHeightMapView.h"
#include "ui/CHillwrightDlg.h"
#include "ui/CPageTabCtrl.h"
#include "ui/CStylePage.h"
#include "ui/Resource.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace load_export_tests {

namespace fs = std::filesystem;

// "box: <text>" for every message, "wait on" / "wait off" for the cursor,
// "progress: <text>" when a progress window is begun.
using hw::test::EventLog;
using Box = hw::test::ShownMessage;
using hw::test::CDesktopRecorder;
using CBoxRecorder = hw::test::CMessageRecorder;
using CFileDialogAnswer = hw::test::CFileDialogRecorder;
using hw::test::CProgressRecorder;
using hw::test::PreviewOf;
using hw::test::Slider;
using hw::test::Tabs;

inline std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// The exit status of the command line program's code run on args (its own
// name is put in front) and what it wrote to its error stream.
struct CliRun {
    int status = -1;
    std::string err;
};

inline CliRun RunCommandLine(std::vector<std::string> args) {
    args.insert(args.begin(), "hillwright-cli");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::ostringstream out, err;
    CliRun run;
    run.status = hw::RunCli(static_cast<int>(args.size()), argv.data(), out, err);
    run.err = err.str();
    return run;
}

inline fs::path SamplePath(const char* name) {
    return fs::path(HW_SAMPLES_DIR) / name;
}

// An 8-bit picture whose pixel (x, y), y from the top, is f(x, y), over greys.
inline hw::test::Bmp8 Picture(std::uint32_t width, std::uint32_t height,
                              const std::function<int(std::uint32_t, std::uint32_t)>& f) {
    hw::test::Bmp8 bmp;
    bmp.rows = hw::test::MakeRows(width, height, f);
    bmp.palette = hw::test::GreyPalette();
    return bmp;
}

inline int Ramp(std::uint32_t x, std::uint32_t y) {
    return static_cast<int>((x * 7 + y * 13) % 256);
}

// A main dialog on the test's own settings, shown and active, with every
// box, cursor, file dialog and progress window recorded; files go to a
// temporary folder.
class DialogTest : public hw::test::MainDialogFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        dir = fs::path(folder.path().toStdString());
        Open();
    }

    fs::path WriteBmp(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const fs::path path = dir / name;
        EXPECT_TRUE(hw::test::WriteFileBytes(path, bytes));
        return path;
    }
    fs::path WriteBmp(const std::string& name, const hw::test::Bmp8& bmp) const {
        return WriteBmp(name, hw::test::MakeBmp(bmp));
    }

    QPushButton* Button(int id) const { return hw::GetDlgItemAs<QPushButton>(dlg.get(), id); }
    void Click(int id) const {
        QPushButton* button = Button(id);
        ASSERT_NE(button, nullptr) << "no button " << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // "..." with the file dialog answering path (empty: cancelled).
    void LoadFile(const fs::path& path) {
        files.path = QString::fromStdString(path.string());
        Click(hw::IDC_LOAD);
    }
    void CancelLoad() {
        files.path.clear();
        Click(hw::IDC_LOAD);
    }
    void Done() const { Click(1); }

    QString ImageSizeText() const { return hw::GetDlgItemText(dlg.get(), hw::IDC_IMAGE_SIZE); }
    QString GridButtonText() const { return hw::GetDlgItemText(dlg.get(), hw::IDC_SHOW_GRID); }
    QString Figure(int id) const { return hw::GetDlgItemText(dlg->GeneralPage(), id); }

    static void Retype(QWidget* host, int id, const QString& text) {
        hw::test::Retype(host, id, text);
    }
    void SetMapFile(const QString& name) const {
        Retype(dlg->GeneralPage(), hw::IDC_MAP_FILE, name);
    }
    void SetMapFile(const fs::path& path) const {
        SetMapFile(QString::fromStdString(path.string()));
    }
    // The "Style" page's boxes, typed in as the user does; the page takes them
    // in when the user goes back to the "General" page.
    void SetStyle(int hFactor, int xSize, int ySize, int styleButton = hw::IDC_CROSS_STYLE) const {
        ClickTab(1);
        Retype(dlg->StylePage(), hw::IDC_H_FACTOR, QString::number(hFactor));
        Retype(dlg->StylePage(), hw::IDC_X_SIZE, QString::number(xSize));
        Retype(dlg->StylePage(), hw::IDC_Y_SIZE, QString::number(ySize));
        auto* radio = hw::GetDlgItemAs<QRadioButton>(dlg->StylePage(), styleButton);
        EXPECT_NE(radio, nullptr);
        if (radio)
            ClickBox(radio);
        EXPECT_TRUE(radio && radio->isChecked());
        ClickTab(0);
    }
    // A check box or radio button, clicked on its indicator (a box without a
    // caption answers nowhere else).
    static void ClickBox(QAbstractButton* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    void SetGridSize(int size) const {
        Retype(dlg.get(), hw::IDC_GRID_SIZE, QString::number(size));
    }

    // The preview as it is painted now.
    QImage Preview() const { return PreviewOf(*dlg)->grab().toImage(); }
    static int GridPixels(const QImage& picture) {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += (picture.pixel(x, y) & 0xFFFFFF) == hw::CHeightMapView::kGridColour;
        return count;
    }

    EventLog log;
    CDesktopRecorder desktop{log};
    CBoxRecorder boxes{log, desktop};
    CFileDialogAnswer files;
    CProgressRecorder progress{log, desktop};
    QTemporaryDir folder;
    fs::path dir;
};

} // namespace load_export_tests
