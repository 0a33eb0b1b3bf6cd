#pragma once
// What the UI tests share: recorders standing in for message boxes and file
// dialogs, small height maps, and finding controls by id.

#include "image/LoadChecks.h"
#include "platform/DialogTemplate.h"
#include "platform/Platform.h"
#include "support/BmpBuilder.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ui_tests {

struct ShownMessage {
    QString text;
    hw::MessageIcon icon = hw::MessageIcon::None;
    hw::MessageButtons buttons = hw::MessageButtons::Ok;
};

// Takes the place of the message boxes while it lives; answers `answer`.
class CMessageRecorder final : public hw::IMessageBoxes {
public:
    CMessageRecorder() { hw::SetMessageBoxes(this); }
    ~CMessageRecorder() override { hw::SetMessageBoxes(nullptr); }
    CMessageRecorder(const CMessageRecorder&) = delete;
    CMessageRecorder& operator=(const CMessageRecorder&) = delete;

    hw::MessageResult Show(QWidget*, const QString& text, hw::MessageIcon icon,
                           hw::MessageButtons buttons) override
    {
        shown.push_back({text, icon, buttons});
        return answer;
    }

    QStringList Texts() const
    {
        QStringList texts;
        for (const ShownMessage& m : shown)
            texts << m.text;
        return texts;
    }
    void Clear() { shown.clear(); }

    std::vector<ShownMessage> shown;
    hw::MessageResult answer = hw::MessageResult::Ok;
};

// Takes the place of the file dialogs while it lives; answers `path`.
class CFileDialogRecorder final : public hw::IFileDialogs {
public:
    CFileDialogRecorder() { hw::SetFileDialogs(this); }
    ~CFileDialogRecorder() override { hw::SetFileDialogs(nullptr); }
    CFileDialogRecorder(const CFileDialogRecorder&) = delete;
    CFileDialogRecorder& operator=(const CFileDialogRecorder&) = delete;

    QString Choose(QWidget*, const hw::FileDialogRequest& request) override
    {
        requests.push_back(request);
        return path;
    }

    std::vector<hw::FileDialogRequest> requests;
    QString path;
};

// A checked width x height image whose pixel (x, y), y from the top, is f(x, y),
// over a grey palette: what a successful load hands the dialog.
inline hw::LoadedImage MakeImage(std::uint32_t width, std::uint32_t height,
                                 const std::function<int(std::uint32_t, std::uint32_t)>& f =
                                     [](std::uint32_t, std::uint32_t) { return 0; },
                                 hw::Palette palette = hw::test::GreyPalette())
{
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

template <class T = QWidget>
T* Item(const QWidget* host, int id)
{
    T* item = hw::GetDlgItemAs<T>(host, id);
    EXPECT_NE(item, nullptr) << "no control " << id;
    return item;
}

// Lets queued work (repaints, deferred deletes) run.
inline void Settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, 0);
}

} // namespace ui_tests
