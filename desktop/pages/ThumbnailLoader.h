// ThumbnailLoader.h - checks the list's files and decodes their thumbnails on worker
// threads, for the pages the page view shows, and keeps the results within a memory bound.
#pragma once

#include "pages/PageLayout.h"
#include "window/PictureLoader.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A thumbnail as kept: the stored picture reduced to fit Size x Size, and the stamp of the
// file it was decoded from.
struct TThumbnail {
    QImage Picture;
    int Size = 0;
    TFileStamp Stamp;
};

// Works for the rows of a list model whose entries are paths (`pathRole` gives the bytes).
// The window's thread only asks (Want) and reads what is known (File, Thumbnail); the
// marker walk (CheckPageFile) and the decode (LoadPicture, scaled down by libjpeg's DCT
// scaling) run on worker threads, at least two, so that one costly picture never holds the
// others. Each decode keeps to a budget (ThumbnailBudget): a picture over it is marked too
// costly (TooCostly) and not decoded again until its file changes. A result is delivered through
// the event loop to this object's thread, and only while its entry is still where it was asked for:
// an entry removed, moved or replaced meanwhile gets nothing (the view asks again for what it
// shows).
class TThumbnailLoader : public QObject {
    Q_OBJECT
  public:
    static constexpr qsizetype DefaultCacheBytes = qsizetype(64) << 20;
    // A shown page's file is looked at again when its check is older than this.
    static constexpr int RecheckMilliseconds = 1000;
    // What one thumbnail's decode may cost: TurboJPEG's limit of scans for untrusted files,
    // and a few seconds.
    static constexpr TDecodeBudget ThumbnailBudget{/*MaxScans=*/500, /*MaxMilliseconds=*/3000};

    TThumbnailLoader(QAbstractItemModel* model, int pathRole, QObject* parent = nullptr,
                     int workers = 0); // 0: one less than the processors, at least 2, at most 4
    ~TThumbnailLoader() override;      // stops every decode and waits for the workers

    // What is wanted now, most urgent first: `rows` of the model, with thumbnails of `size`
    // pixels. Replaces every earlier wish: work not yet begun for other rows is dropped, and
    // a decode in progress for a row no longer wanted stops within milliseconds. A row whose
    // check is older than RecheckMilliseconds has its file's stamp looked at again; a changed
    // file is checked and decoded again.
    void Want(const QList<int>& rows, int size);
    // Drops everything asked for; nothing more is delivered until the next Want.
    void WantNothing() { Want({}, 0); }

    // The export's grey option: a change forgets every check (the reasons differ).
    void SetAcceptGrey(bool accept);
    bool AcceptGrey() const { return acceptGrey; }

    // What is known of the file at `path`, or null before its first check.
    const TPageFile* File(const QByteArray& path) const;
    // The kept thumbnail of `path`, of any size, or null; marks it recently used.
    const TThumbnail* Thumbnail(const QByteArray& path) const;
    // True when the picture of `path`, as its last check found the file, was over the
    // decode's budget (EPictureTooCostly).
    bool TooCostly(const QByteArray& path) const;

    // The memory bound of the thumbnails (QImage bytes); the least recently used go first.
    void SetCacheBytes(qsizetype bytes) { cache.setMaxCost(bytes); }
    qsizetype CacheBytes() const { return cache.maxCost(); }
    qsizetype CachedBytes() const { return cache.totalCost(); }
    qsizetype CachedCount() const { return cache.count(); }

    // True when nothing is queued, in progress or on its way back.
    bool Idle() const { return inFlight.isEmpty(); }
    // Results dropped because their entry had been removed, moved or replaced.
    int StaleResults() const { return staleResults; }
    // Decodes begun, all workers together.
    uint64_t DecodesStarted() const { return decodesStarted; }

    // Called on a worker just before a decode begins, with the file's path; tests hold a
    // decode there to change the list meanwhile.
    std::function<void(const QByteArray& path)> BeforeDecode;

  signals:
    // Something of `row`'s entry became known: its check or its thumbnail.
    void Updated(int row);

  private:
    struct TTask {
        uint64_t id = 0;
        QByteArray path;
        int size = 0;
        bool check = false;    // look at the file (first check, or a stamp to compare)
        TFileStamp oldStamp;   // check: the stamp of the last check; !Exists: none yet
        bool hasCheck = false; // a check exists: unchanged stamps need no new check
        bool picture = false;  // decode when the file is accepted
        bool knownAccepted = false;
        bool acceptGrey = false;
        std::shared_ptr<std::atomic<bool>> stop;
    };
    struct TResult {
        uint64_t id = 0;
        bool checked = false;   // `file` is a new check
        bool unchanged = false; // the stamp is as it was
        TPageFile file;
        bool decoded = false;
        bool tooCostly = false; // the decode was over its budget
        QImage picture;
        int size = 0;
    };
    // A task on its way, as the window's thread knows it.
    struct TPending {
        QPersistentModelIndex index;
        int row = -1;
        QByteArray path;
        std::shared_ptr<std::atomic<bool>> stop;
    };
    struct TKnownFile {
        TPageFile file;
        QElapsedTimer checkedAt;
        bool tooCostly = false; // the picture of the file as checked was over the budget
    };

    void Work();
    TResult Run(const TTask& task);
    void Deliver(const TResult& result);
    QByteArray PathAt(int row) const;

    QPointer<QAbstractItemModel> model;
    int pathRole = 0;
    bool acceptGrey = false;
    QHash<QByteArray, TKnownFile> files;
    mutable QCache<QByteArray, TThumbnail> cache;
    QHash<uint64_t, TPending> inFlight; // queued or running, by task id
    uint64_t nextId = 1;
    int staleResults = 0;
    std::atomic<uint64_t> decodesStarted{0};

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<TTask> queue; // guarded by mutex
    bool quitting = false;   // guarded by mutex
    std::vector<std::thread> workers;
};
