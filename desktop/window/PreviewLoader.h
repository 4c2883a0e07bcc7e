// PreviewLoader.h - decodes the preview's pictures on a worker thread of its own.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Loads pictures with LoadPicture on one worker thread, so that the window's thread never
// waits for a decode. Only the latest request counts: a new request replaces one still
// waiting, and a decode in progress for an older one, or for one dropped, stops within a
// few milliseconds (LoadPicture's stop). Results come back through the window's event loop,
// on the thread that owns this object, and only for the latest request.
class TPreviewLoader : public QObject {
    Q_OBJECT
  public:
    explicit TPreviewLoader(QObject* parent = nullptr);
    ~TPreviewLoader() override; // drops every request and waits for the worker to end

    // Asks for the picture at `path` as LoadPicture(path, fitSize) gives it; with `upright`,
    // as it stands upright by its EXIF orientation (UprightPicture), fitted the same way.
    void Request(const QByteArray& path, QSize fitSize, bool upright = false);
    // Forgets the latest request: nothing more is delivered until the next one.
    void Drop();
    // True from a request until its result is delivered or it is dropped.
    bool Busy() const { return requested != finished; }
    // How many decodes the worker has begun, for tests that act once one has begun.
    uint64_t DecodesStarted() const { return decodesStarted; }
    // How many of them stopped early, for a newer request or a drop.
    uint64_t DecodesStopped() const { return decodesStopped; }

    // Called with the latest request's picture, or with the error LoadPicture raised for it.
    std::function<void(const QImage& picture)> OnLoaded;
    std::function<void(std::exception_ptr error)> OnFailed;

  private:
    struct TRequest {
        QByteArray path;
        QSize fitSize;
        bool upright = false;
        uint64_t generation = 0;
    };

    void Run();
    void Deliver(uint64_t generation, const QImage& picture, std::exception_ptr error);

    uint64_t requested = 0;          // the latest request's generation (window's thread)
    uint64_t finished = 0;           // the last generation delivered or dropped (window's thread)
    std::atomic<uint64_t> wanted{0}; // the generation the worker should still be decoding
    std::atomic<uint64_t> decodesStarted{0};
    std::atomic<uint64_t> decodesStopped{0};
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<TRequest> pending; // guarded by mutex
    bool quitting = false;           // guarded by mutex
    std::thread worker;
};
