// Jobs.cpp - the window's long work, each run on a thread of its own.
#include "export/Jobs.h"

#include "list/ImageListFile.h"

#include <QMetaObject>
#include <utility>

namespace {

// What the writer tells an export job, passed on as the job's progress.
class TJobProgress final : public TPdfProgress {
  public:
    TJobProgress(std::function<void(int64_t, int64_t)> report, std::function<bool()> stop)
        : report(std::move(report)), stop(std::move(stop)) {}
    void PageDone(int32_t pagesDone, int32_t pageCount, int64_t, int64_t) override {
        report(pagesDone, pageCount);
    }
    bool StopRequested() override { return stop(); }
    // A later call overwrites an earlier one, so the last index reported is kept; -1 means none
    // was.
    void EntryFailed(int32_t index) override { failedEntry = index; }
    int32_t FailedEntry() const { return failedEntry; }

  private:
    std::function<void(int64_t, int64_t)> report;
    std::function<bool()> stop;
    int32_t failedEntry = -1;
};

} // namespace

// The flag goes up before the join so that work polling it can end early. Destroying a std::thread
// that is still joinable would end the program.
TJob::~TJob() {
    stop = true;
    if (worker.joinable()) {
        worker.join();
    }
}

bool TJob::Run(std::function<void()> work) {
    if (Running()) {
        return false;
    }
    // Reset before the thread exists, so a stop asked of the last run can't end this one.
    stop = false;
    done = 0;
    total = 0;
    error = nullptr;
    emit Started();
    worker = std::thread([this, work = std::move(work)] {
        std::exception_ptr thrown;
        try {
            work();
        } catch (...) {
            thrown = std::current_exception();
        }
        // The end is told on the owner's thread; a job destroyed meanwhile is told nothing.
        QMetaObject::invokeMethod(
            this,
            [this, thrown] {
                // The worker posts this call as its last step, so the join is short. It must come
                // before Finished: a slot may start the next run, and assigning to a joinable
                // std::thread terminates the program.
                worker.join();
                error = thrown;
                emit Finished();
            },
            Qt::QueuedConnection);
    });
    return true;
}

// Called from the work, so Progress is emitted on the worker's thread, unlike Started and
// Finished.
void TJob::ReportProgress(int64_t doneNow, int64_t totalNow) {
    done = doneNow;
    total = totalNow;
    emit Progress(doneNow, totalNow);
}

bool TExportJob::Start(std::vector<std::string> images, std::string outputPath,
                       TPdfOptions options) {
    // The writer is copied here, so changing Writer later doesn't touch a run under way.
    return Run([this, images = std::move(images), outputPath = std::move(outputPath),
                options = std::move(options), write = Writer] {
        outcome = {};
        // Stands if the writer throws: the exception passes on to Run, which keeps it for error,
        // and failedEntry stays -1.
        outcome.Status = TConversionStatus::WriteFailed;
        TJobProgress progress([this](int64_t d, int64_t t) { ReportProgress(d, t); },
                              [this] { return StopRequested(); });
        failedEntry = -1;
        outcome = write ? write(images, outputPath, options, progress)
                        : Convert(images, TDestination::File(outputPath), options, &progress);
        failedEntry = progress.FailedEntry();
    });
}

bool TListSaveJob::Start(TEntryList entries, QString path) {
    return Run([this, entries = std::move(entries), path = std::move(path)] {
        // Also stands when saving throws anything but TListFileStopped; error is then set, which
        // tells a failure from a stop.
        result = TResult::Stopped;
        TListFileWatch watch;
        watch.Progress = [this](int64_t d, int64_t t) { ReportProgress(d, t); };
        watch.StopRequested = [this] { return StopRequested(); };
        try {
            result =
                SaveImageListFile(entries, path, watch) ? TResult::Saved : TResult::TargetIsEntry;
        } catch (const TListFileStopped&) {
            result = TResult::Stopped;
        }
    });
}

bool TListLoadJob::Start(QString path) {
    return Run([this, path = std::move(path)] {
        // Stays false after a stop or an error, with entries empty; true with no entries is thus a
        // list loaded empty.
        loaded = false;
        entries = {};
        TListFileWatch watch;
        watch.Progress = [this](int64_t d, int64_t t) { ReportProgress(d, t); };
        watch.StopRequested = [this] { return StopRequested(); };
        try {
            entries = LoadImageListFile(path, watch);
            loaded = true;
        } catch (const TListFileStopped&) {
            entries = {};
        }
    });
}
