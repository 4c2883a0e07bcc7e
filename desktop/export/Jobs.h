// Jobs.h - the window's long work, each run on a thread of its own: the export, the list
// save and the list load. The window only starts a job, shows its progress and its end.
#pragma once

#include "Conversion.h"
#include "jpeg2pdf.h"
#include "list/EntryList.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

// How long a job runs before the window or the export command shows its progress, in
// milliseconds: a quick job ends without a flash of progress.
constexpr int JobProgressDelay = 500;

// One run of work on a worker thread. Start (in a subclass) begins it and emits Started;
// Stop asks the work to end, which it does within 0.2 s, also while a write waits for a
// stalled reader; Progress tells how far it got; Finished comes on the thread that owns the
// job once the work has returned, and Running is false from then on. A job destroyed while
// it runs stops its work and waits for it.
class TJob : public QObject {
    Q_OBJECT
  public:
    explicit TJob(QObject* parent = nullptr) : QObject(parent) {}
    ~TJob() override;

    bool Running() const { return worker.joinable(); }
    void Stop() { stop = true; }
    bool StopRequested() const { return stop; }
    // The latest progress: `Done` of `Total` (pages, or bytes); Total 0 while unknown.
    int64_t Done() const { return done; }
    int64_t Total() const { return total; }
    // What the work threw, if anything; the result then means nothing.
    std::exception_ptr Error() const { return error; }

  signals:
    void Started();
    void Progress(qint64 done, qint64 total);
    void Finished();

  protected:
    // Runs `work` on the worker; false when a run is still going (nothing starts then).
    bool Run(std::function<void()> work);
    // Called by the work on the worker thread.
    void ReportProgress(int64_t doneNow, int64_t totalNow);

  private:
    std::thread worker;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> done{0};
    std::atomic<int64_t> total{0};
    std::exception_ptr error;
};

// Writes a PDF with Convert, with the page options, over a copy of the list, and keeps the
// outcome: what happened, to which entry or to the output, why, and the warnings. Progress
// counts pages: Total is the page count once the writer has checked every entry. Stop ends
// the run as cancelled, with the disk as it was (see Convert).
class TExportJob : public TJob {
    Q_OBJECT
  public:
    using TWriter = std::function<TConversionOutcome(
        std::span<const std::string> images, const std::string& outputPath,
        const TPdfOptions& options, TPdfProgress& progress)>;
    explicit TExportJob(QObject* parent = nullptr) : TJob(parent) {}

    // The writer of the next run: empty for Convert; tests put a slowed or failing one in
    // its place.
    TWriter Writer;

    bool Start(std::vector<std::string> images, std::string outputPath, TPdfOptions options = {});
    // The entry whose copy failed a run that failed writing (it changed or vanished), or -1
    // when the output failed; valid after Finished.
    int32_t FailedEntry() const { return failedEntry; }
    // The run's outcome; valid after Finished when Error() is empty.
    const TConversionOutcome& Outcome() const { return outcome; }

  private:
    int32_t failedEntry = -1;
    TConversionOutcome outcome;
};

// Saves the list with SaveImageListFile. Progress counts bytes of the list's text.
class TListSaveJob : public TJob {
    Q_OBJECT
  public:
    explicit TListSaveJob(QObject* parent = nullptr) : TJob(parent) {}
    enum class TResult {
        Saved,         // the file holds the list
        TargetIsEntry, // refused: the target is one of the entries; nothing written
        Stopped        // stopped: a previous file is as it was
    };
    bool Start(TEntryList entries, QString path); // a copy shares the window's data
    // Valid after Finished when Error() is empty.
    TResult Result() const { return result; }

  private:
    TResult result = TResult::Saved;
};

// Loads a list file with LoadImageListFile. Progress counts bytes of the file.
class TListLoadJob : public TJob {
    Q_OBJECT
  public:
    explicit TListLoadJob(QObject* parent = nullptr) : TJob(parent) {}
    bool Start(QString path);
    // True when the file was read to its end; Entries then holds its lines. Taken by the
    // caller after Finished.
    bool Loaded() const { return loaded; }
    TEntryList TakeEntries() { return std::move(entries); }

  private:
    bool loaded = false;
    TEntryList entries;
};
