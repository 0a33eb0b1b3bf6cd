#pragma once
// What the UI tests share: recorders standing in for message boxes and file
// dialogs, small height maps, and finding controls by id.

#include "image/LoadChecks.h"
#include "platform/DialogTemplate.h"
#include "platform/Platform.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DialogControls.h"
#include "tests/support/UiFakes.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ui_tests {

using hw::test::CFileDialogRecorder;
using hw::test::CMessageRecorder;
using hw::test::Item;
using hw::test::PreviewFrame;
using hw::test::PreviewOf;
using hw::test::ShownMessage;
using hw::test::Slider;
using hw::test::Tabs;

// A checked width x height image whose pixel (x, y), y from the top, is f(x, y),
// over a grey palette: what a successful load hands the dialog.
inline hw::LoadedImage MakeImage(
    std::uint32_t width, std::uint32_t height,
    const std::function<int(std::uint32_t, std::uint32_t)>& f = [](std::uint32_t,
                                                                   std::uint32_t) { return 0; },
    hw::Palette palette = hw::test::GreyPalette()) {
    hw::test::Bmp8 bmp;
    bmp.rows = hw::test::MakeRows(width, height, f);
    bmp.palette = std::move(palette);
    const std::vector<std::uint8_t> file = hw::test::MakeBmp(bmp);
    // The block is the file without its 14-byte header, just as long, its end zero.
    std::vector<std::uint8_t> block(file.begin() + 14, file.end());
    block.resize(file.size(), 0);
    hw::LoadOutcome outcome = hw::CheckLoadedImage(hw::PackedDib(std::move(block)));
    EXPECT_TRUE(outcome.image.has_value());
    return outcome.image ? std::move(*outcome.image) : hw::LoadedImage{};
}

// Lets queued work (repaints, deferred deletes) run.
inline void Settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, 0);
}

} // namespace ui_tests
