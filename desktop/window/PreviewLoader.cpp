// PreviewLoader.cpp - decodes the preview's pictures on a worker thread of its own.
#include "window/PreviewLoader.h"

#include "ImageOrientation.h"
#include "window/PictureLoader.h"

#include <utility>

// Requests pass from the owner's thread through one mutex-guarded slot to a worker, which decodes
// outside the lock and posts the result back as a queued call. Generation numbers tie the two
// sides together: the atomic one tells a running decode that it is outdated, and Deliver compares
// the plain one again on arrival.
TPreviewLoader::TPreviewLoader(QObject* parent) : QObject(parent) {}

TPreviewLoader::~TPreviewLoader() {
    {
        // Setting the flag under the mutex keeps the worker from missing it between testing its
        // condition and going to sleep.
        const std::lock_guard lock(mutex);
        quitting = true;
        pending.reset();
    }
    wanted = 0; // generations start at 1, so a decode in progress stops
    wake.notify_one();
    if (worker.joinable()) {
        worker.join();
    }
}

void TPreviewLoader::Request(const QByteArray& path, QSize fitSize, bool upright) {
    const uint64_t generation = ++requested;
    wanted = generation;
    {
        const std::lock_guard lock(mutex);
        pending = TRequest{path, fitSize, upright, generation};
    }
    wake.notify_one();
    // The worker starts with the first request and serves later ones too. The slot is already
    // filled, so a new thread finds its work without needing the notify above.
    if (!worker.joinable()) {
        worker = std::thread([this] { Run(); });
    }
}

void TPreviewLoader::Drop() {
    // A drop takes a generation of its own: with request 3 decoding, all three counters become 4,
    // so Busy() turns false and a late result 3 fails Deliver's test.
    finished = ++requested;
    wanted = requested;
    const std::lock_guard lock(mutex);
    pending.reset();
}

void TPreviewLoader::Run() {
    for (;;) {
        TRequest request;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return quitting || pending.has_value(); });
            if (quitting) {
                return;
            }
            request = std::move(*pending);
            pending.reset();
        }
        QImage picture;
        std::exception_ptr error;
        ++decodesStarted;
        try {
            // A picture turned on its side is decoded to fit the area turned the same way.
            const int orientation =
                request.upright ? ReadJpegOrientation(request.path.toStdString()) : 0;
            // Orientations 5 to 8 swap width and height: for an 800 x 600 area the decode gets 600
            // x 800.
            const QSize fitSize = orientation >= 5 ? request.fitSize.transposed() : request.fitSize;
            picture = UprightPicture(
                LoadPicture(request.path, fitSize,
                            [this, &request] { return wanted != request.generation; }),
                orientation);
        } catch (const TPictureStale&) {
            ++decodesStopped;
            continue;
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it travels to
            // Deliver as a value.
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation = request.generation, picture = std::move(picture), error] {
                Deliver(generation, picture, error);
            },
            Qt::QueuedConnection);
    }
}

void TPreviewLoader::Deliver(uint64_t generation, const QImage& picture, std::exception_ptr error) {
    if (generation != requested) {
        return; // stale: a later request or a drop came meanwhile
    }
    // Set before the callbacks, so that they see Busy() as false and a Request made inside one is
    // not overwritten.
    finished = generation;
    if (error != nullptr) {
        if (OnFailed) {
            OnFailed(error);
        }
    } else if (OnLoaded) {
        OnLoaded(picture);
    }
}
