// PageView.h - the list shown as a grid of pages: each entry's picture as it will stand on
// its page under the export options, its page number and file name below, and the files
// the export would refuse marked with the reason.
#pragma once

#include "PageLayout.h"
#include "PdfOptions.h"
#include "ThumbnailLoader.h"

#include <QListView>
#include <QStyledItemDelegate>
#include <QTimer>
#include <memory>

class TPageView;

// Draws one entry of a TPageView as its page.
class TPageDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit TPageDelegate(TPageView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    TPageView* view;
};

// What a page tile shows, in viewport coordinates: for tests and for the delegate.
struct TPageTile {
    enum class TState {
        Unknown,  // not checked yet: an empty frame
        Accepted, // the page, with its picture once decoded
        Refused,  // a marked placeholder with Reason
    };
    TState State = TState::Unknown;
    QRect Cell;         // the whole tile
    QRectF Page;        // the page as shown, scaled into the tile's square
    QTransform Picture; // stored picture pixels onto the viewport (Accepted)
    bool Clip = false;
    QRectF ClipBox; // viewport coordinates (Accepted, Clip)
    QString Reason; // Refused
    QString Number; // the page number
    QString Name;   // the file name
};

// A view of the same list model and selection as the list: every change of either shows in
// both. Pictures are checked and decoded beside the window (TThumbnailLoader), only for the
// pages in view; the window never waits for a file. Ctrl+plus and Ctrl+minus, and Ctrl
// with the mouse wheel, make the thumbnails larger or smaller.
class TPageView : public QListView {
    Q_OBJECT
  public:
    static constexpr int MinThumbnailSize = 64; // pixels, the longer side of a page
    static constexpr int MaxThumbnailSize = 256;
    static constexpr int DefaultThumbnailSize = 128;
    static constexpr int ThumbnailStep = 32; // one Ctrl+plus, or one notch of the wheel
    // How often the files of the pages in view are looked at again, in milliseconds.
    static constexpr int RecheckInterval = 1500;

    explicit TPageView(QWidget* parent = nullptr);

    // Shows `model` (entries' bytes at `pathRole`, shown text at Qt::DisplayRole) with
    // `selection` as its selection model, both shared with another view; neither is owned,
    // and both must outlive the view. Called once.
    void SetList(QAbstractItemModel* model, QItemSelectionModel* selection, int pathRole);

    // The export options the pages follow.
    void SetOptions(const TPdfOptions& options);
    const TPdfOptions& Options() const { return options; }

    int ThumbnailSize() const { return thumbnailSize; }
    // Clamped to MinThumbnailSize..MaxThumbnailSize; ThumbnailSizeChanged when it changes.
    void SetThumbnailSize(int size);

    int PathRole() const { return pathRole; }
    TThumbnailLoader* Loader() const { return loader.get(); }
    // What the tile of `row` shows now.
    TPageTile Tile(int row) const;
    TPageTile Tile(const QModelIndex& index, const QRect& cell) const;

  signals:
    void ThumbnailSizeChanged(int size);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QSize CellSize() const;
    void WantShown(); // asks the loader for the pages in view (coalesced)
    void AskLoader();
    QList<int> RowsInView() const;

    TPdfOptions options;
    int pathRole = Qt::UserRole;
    int thumbnailSize = DefaultThumbnailSize;
    std::unique_ptr<TThumbnailLoader> loader; // made by SetList
    TPageDelegate* delegate;
    bool askPending = false;
    QTimer recheckTimer;
};
