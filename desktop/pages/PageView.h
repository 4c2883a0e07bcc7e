// PageView.h - the list shown as a grid of pages: each entry's picture as it will stand on
// its page under the export options, its page number and file name below, and the files
// the export would refuse marked with the reason.
#pragma once

#include "PdfOptions.h"
#include "list/ImageListView.h"
#include "pages/PageLayout.h"
#include "pages/ThumbnailLoader.h"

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
    QString Note;   // Accepted: said on the page in place of a picture that is not shown
    QString Number; // the page number
    QString Name;   // the file name
};

// A second view of a list view's entries and selection: every change of either shows in
// both, and everything the list does with the mouse and the keys (selection, drags of one
// or several entries, drops of files, the context menu, the resting pointer, opening) the
// page view does the same way, left and right as well as up and down; a drag shows where
// the pages will land as a bar between two pages. Pictures are checked and decoded beside
// the window (TThumbnailLoader), only for the pages in view; the window never waits for a
// file. Ctrl+plus and Ctrl+minus, and Ctrl with the mouse wheel, make the thumbnails larger
// or smaller.
class TPageView : public TImageListView {
    Q_OBJECT
  public:
    static constexpr int MinThumbnailSize = 64; // pixels, the longer side of a page
    static constexpr int MaxThumbnailSize = 256;
    static constexpr int DefaultThumbnailSize = 128;
    static constexpr int ThumbnailStep = 32; // one Ctrl+plus, or one notch of the wheel
    // How often the files of the pages in view are looked at again, in milliseconds.
    static constexpr int RecheckInterval = 1500;

    // The pages of `list`'s entries; `list` must outlive the view.
    explicit TPageView(TImageListView& list, QWidget* parent = nullptr);

    // The export options the pages follow.
    void SetOptions(const TPdfOptions& options);
    const TPdfOptions& Options() const { return options; }

    int ThumbnailSize() const { return thumbnailSize; }
    // Clamped to MinThumbnailSize..MaxThumbnailSize; ThumbnailSizeChanged when it changes.
    void SetThumbnailSize(int size);

    static constexpr int PathRole = TImageListModel::BytesRole;
    TThumbnailLoader* Loader() const { return loader.get(); }
    // Where a drop at the drop mark puts the pages: the bar between two pages, in viewport
    // coordinates; empty without a drop mark.
    QRect InsertionBar() const;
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
    int thumbnailSize = DefaultThumbnailSize;
    std::unique_ptr<TThumbnailLoader> loader;
    TPageDelegate* delegate;
    bool askPending = false;
    QTimer recheckTimer;
};
