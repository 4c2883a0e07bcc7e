// ThumbnailLoader.cpp - checks and thumbnails of the list's files, on worker threads.
#include "pages/ThumbnailLoader.h"

#include <QSet>
#include <QThread>
#include <algorithm>
#include <utility>

TThumbnailLoader::TThumbnailLoader(QAbstractItemModel* model, int pathRole, QObject* parent,
                                   int workerCount)
    : QObject(parent), model(model), pathRole(pathRole), cache(DefaultCacheBytes) {
    if (workerCount <= 0) {
        workerCount = std::clamp(QThread::idealThreadCount() - 1, 2, 4);
    }
    for (int k = 0; k < workerCount; ++k) {
        workers.emplace_back([this] { Work(); });
    }
}

TThumbnailLoader::~TThumbnailLoader() {
    {
        const std::lock_guard lock(mutex);
        quitting = true;
        queue.clear();
    }
    for (TPending& pending : inFlight) {
        *pending.stop = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers) {
        worker.join();
    }
}

QByteArray TThumbnailLoader::PathAt(int row) const {
    if (model == nullptr || row < 0 || row >= model->rowCount()) {
        return {};
    }
    return model->data(model->index(row, 0), pathRole).toByteArray();
}

const TPageFile* TThumbnailLoader::File(const QByteArray& path) const {
    const auto known = files.constFind(path);
    return known != files.constEnd() ? &known->file : nullptr;
}

const TThumbnail* TThumbnailLoader::Thumbnail(const QByteArray& path) const {
    return cache.object(path);
}

bool TThumbnailLoader::TooCostly(const QByteArray& path) const {
    const auto known = files.constFind(path);
    return known != files.constEnd() && known->tooCostly;
}

void TThumbnailLoader::SetAcceptGrey(bool accept) {
    if (accept == acceptGrey) {
        return;
    }
    acceptGrey = accept;
    files.clear();
    // Checks on their way were made for the other answer: they must not land.
    for (TPending& pending : inFlight) {
        *pending.stop = true;
        pending.index = QPersistentModelIndex();
    }
}

void TThumbnailLoader::Want(const QList<int>& rows, int size) {
    // Work not yet begun is taken back whole; it is queued again below where still wanted.
    std::deque<TTask> waiting;
    {
        const std::lock_guard lock(mutex);
        waiting.swap(queue);
    }
    for (const TTask& task : waiting) {
        inFlight.remove(task.id);
    }
    // What the workers have begun: kept where still wanted, else stopped.
    const QSet<int> wantedRows(rows.begin(), rows.end());
    QSet<int> begun;
    for (TPending& pending : inFlight) {
        if (*pending.stop) {
            continue;
        }
        if (wantedRows.contains(pending.row) && pending.index.isValid() &&
            pending.index.row() == pending.row) {
            begun.insert(pending.row);
        } else {
            *pending.stop = true;
        }
    }

    std::deque<TTask> tasks;
    for (const int row : rows) {
        if (begun.contains(row)) {
            continue;
        }
        const QByteArray path = PathAt(row);
        if (path.isEmpty()) {
            continue;
        }
        TTask task;
        task.path = path;
        task.size = size;
        task.acceptGrey = acceptGrey;
        const auto known = files.constFind(path);
        task.hasCheck = known != files.constEnd();
        if (!task.hasCheck) {
            task.check = true;
        } else {
            task.oldStamp = known->file.Stamp;
            task.knownAccepted = known->file.Accepted;
            task.check = known->checkedAt.hasExpired(RecheckMilliseconds);
        }
        const TThumbnail* thumbnail = cache.object(path);
        task.picture = thumbnail == nullptr || thumbnail->Size < size ||
                       (task.hasCheck && thumbnail->Stamp != known->file.Stamp);
        // A picture over the budget is tried again only once its file has changed (the check
        // then decodes it).
        if (task.hasCheck && known->tooCostly) {
            task.picture = false;
        }
        if (!task.check && (!task.picture || !task.knownAccepted)) {
            continue; // everything needed is known
        }
        task.id = nextId++;
        task.stop = std::make_shared<std::atomic<bool>>(false);
        inFlight.insert(task.id,
                        {QPersistentModelIndex(model->index(row, 0)), row, path, task.stop});
        tasks.push_back(std::move(task));
    }
    {
        const std::lock_guard lock(mutex);
        queue = std::move(tasks);
    }
    wake.notify_all();
}

void TThumbnailLoader::Work() {
    for (;;) {
        TTask task;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return quitting || !queue.empty(); });
            if (quitting) {
                return;
            }
            task = std::move(queue.front());
            queue.pop_front();
        }
        TResult result;
        result.id = task.id;
        if (!*task.stop) {
            result = Run(task);
        }
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { Deliver(result); }, Qt::QueuedConnection);
    }
}

TThumbnailLoader::TResult TThumbnailLoader::Run(const TTask& task) {
    TResult result;
    result.id = task.id;
    bool accepted = task.knownAccepted;
    bool changed = false;
    if (task.check) {
        const TFileStamp now = StampFile(task.path);
        if (task.hasCheck && now == task.oldStamp) {
            result.unchanged = true;
        } else {
            result.file = CheckPageFile(task.path, task.acceptGrey);
            result.checked = true;
            accepted = result.file.Accepted;
            changed = task.hasCheck;
        }
    }
    if (!(task.picture || changed) || !accepted || *task.stop) {
        return result;
    }
    if (BeforeDecode) {
        BeforeDecode(task.path);
    }
    ++decodesStarted;
    try {
        const int half = (task.size + 1) / 2;
        result.picture = LoadPicture(
            task.path, QSize(half, half), [&task] { return task.stop->load(); }, ThumbnailBudget);
        result.size = task.size;
        result.decoded = !result.picture.isNull();
    } catch (const EPictureTooCostly&) {
        result.tooCostly = true;
    } catch (...) {
        // Stopped, or not decodable by the preview's decoders (the page then shows without
        // its picture): nothing to deliver.
    }
    return result;
}

void TThumbnailLoader::Deliver(const TResult& result) {
    const auto found = inFlight.find(result.id);
    if (found == inFlight.end()) {
        return;
    }
    const TPending pending = *found;
    inFlight.erase(found);
    if (*pending.stop) {
        return; // no longer wanted (or made for other options): asked for again when shown
    }
    // Stale: the entry was removed, moved or replaced while its file was looked at.
    if (!pending.index.isValid() || pending.index.row() != pending.row ||
        PathAt(pending.row) != pending.path) {
        ++staleResults;
        return;
    }
    if (result.checked) {
        TKnownFile& known = files[pending.path];
        known.file = result.file;
        known.checkedAt.start();
        known.tooCostly = false; // a new check: the file is not the one that was too costly
        const TThumbnail* thumbnail = cache.object(pending.path);
        if (thumbnail != nullptr && thumbnail->Stamp != result.file.Stamp) {
            cache.remove(pending.path); // the file changed: its old picture goes
        }
    } else if (result.unchanged) {
        files[pending.path].checkedAt.start();
    }
    if (result.decoded) {
        const auto known = files.constFind(pending.path);
        auto* thumbnail =
            new TThumbnail{result.picture, result.size,
                           known != files.constEnd() ? known->file.Stamp : TFileStamp{}};
        const qsizetype cost = std::max<qsizetype>(result.picture.sizeInBytes(), 1);
        // QCache takes the thumbnail, deleting it at once when it is larger than the bound.
        cache.insert(pending.path, thumbnail, cost);
    }
    if (result.tooCostly) {
        files[pending.path].tooCostly = true;
    }
    if (result.checked || result.decoded || result.tooCostly) {
        emit Updated(pending.row);
    }
}
