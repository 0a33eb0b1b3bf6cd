#pragma once
// Progress of a long job that runs on the user-interface thread. The job
// reports each step; once it has run for a while a window with a bar and a
// Cancel button comes up, and while it stands the program's windows keep
// painting. Tests replace the dialogs, as they do the message boxes.

#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

namespace hw {

// A job that ends sooner than this never shows a window.
inline constexpr int kProgressDelayMs = 500;

class IProgress {
  public:
    virtual ~IProgress() = default;
    // done of total steps are finished. Answers false once the user has
    // cancelled; the job then stops.
    virtual bool Step(std::uint64_t done, std::uint64_t total) = 0;
};

class IProgressDialogs {
  public:
    virtual ~IProgressDialogs() = default;
    // One job's progress, its window over parent saying text. The window goes
    // when the returned object does.
    virtual std::unique_ptr<IProgress> Begin(QWidget* parent, const QString& text) = 0;
};

// The program's current implementation; tests install their own.
IProgressDialogs& ProgressDialogs();
void SetProgressDialogs(IProgressDialogs* dialogs); // nullptr restores the Qt one

// The Qt window, shown once delayMs have passed since the first step.
std::unique_ptr<IProgress> MakeProgressDialog(QWidget* parent, const QString& text,
                                              int delayMs = kProgressDelayMs);

} // namespace hw
