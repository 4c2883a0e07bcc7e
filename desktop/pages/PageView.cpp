// PageView.cpp - the list shown as a grid of pages.
#include "pages/PageView.h"

#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace {

// Shows the entries of a shared image list as a grid of exported pages, each scaled to a thumbnail
// above its number and file name. Tile() is the centre of it: it joins the loader's check of a
// file with the geometry of PageDrawing under the current options, and the delegate paints the
// result. Requests run the other way: scrolling, resizing, list changes and painting call
// WantShown, which queues one AskLoader that hands the rows in view to the loader. The loader's
// Updated signal then repaints the row concerned. Selection, dragging and the history stay with
// TImageListView.
constexpr int Padding = 8;    // around the page square, inside a tile
constexpr int CaptionGap = 4; // between the page square and its caption
const QColor PageColour(Qt::white);
const QColor PageEdge(150, 150, 150);
const QColor RefusedFill(253, 232, 232);
const QColor RefusedEdge(198, 40, 40);

// The last component of the shown text of an entry: its file name.
QString FileNameOf(const QString& shown) {
    // A text without a slash comes back whole, and one that ends in a slash gives an empty name.
    return shown.section(QLatin1Char('/'), -1);
}

} // namespace

// ---- The delegate ---------------------------------------------------------------------

TPageDelegate::TPageDelegate(TPageView* view) : QStyledItemDelegate(view), view(view) {}

// Must give the same size as TPageView::CellSize, which sets the grid. With a thumbnail size of
// 160 and a line height of 16 both give 176 by 212: 160 + 16 across, 160 + 16 + 4 + 32 down.
QSize TPageDelegate::sizeHint(const QStyleOptionViewItem& /*option*/,
                              const QModelIndex& /*index*/) const {
    const int size = view->ThumbnailSize();
    const int line = view->fontMetrics().height();
    return QSize(size + 2 * Padding, size + 2 * Padding + CaptionGap + 2 * line);
}

void TPageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    // The tile is worked out anew on each paint from the rectangle the view passes in, so a change
    // of options or a finished check shows at the next repaint without any stored geometry to
    // invalidate.
    const TPageTile tile = view->Tile(index, option.rect);
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);

    // The selection: the tile's background and a frame around the page.
    if (selected) {
        QColor background = palette.color(QPalette::Highlight);
        background.setAlpha(60);
        painter->fillRect(tile.Cell, background);
    }

    // The page.
    switch (tile.State) {
    case TPageTile::TState::Unknown:
        painter->setPen(QPen(PageEdge, 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(tile.Page);
        break;
    case TPageTile::TState::Accepted: {
        painter->setPen(QPen(PageEdge, 1));
        painter->setBrush(PageColour);
        painter->drawRect(tile.Page);
        painter->save();
        // Both clips are set before the transform below, because Page and ClipBox are in viewport
        // coordinates and Qt maps a clip rectangle by the transform in force when it is set.
        // Intersecting keeps the clip already there: the picture shows only where the page and,
        // for a cut picture, its box overlap.
        painter->setClipRect(tile.Page, Qt::IntersectClip);
        if (tile.Clip) {
            painter->setClipRect(tile.ClipBox, Qt::IntersectClip);
        }
        const QByteArray path = index.data(TPageView::PathRole).toByteArray();
        const TThumbnail* thumbnail =
            view->Loader() != nullptr ? view->Loader()->Thumbnail(path) : nullptr;
        const TPageFile* file = view->Loader() != nullptr ? view->Loader()->File(path) : nullptr;
        // From here on, drawing is in stored pixels. The thumbnail is stretched over the full
        // stored size and the matrix shrinks, turns and places it: a 200 by 150 thumbnail of a
        // 4000 by 3000 picture is drawn into a 4000 by 3000 rectangle, so its own size never
        // affects where it lands.
        painter->setTransform(tile.Picture, /*combine=*/true);
        const QRectF stored(0, 0, file != nullptr ? file->Facts.Width : 1,
                            file != nullptr ? file->Facts.Height : 1);
        if (thumbnail != nullptr) {
            painter->drawImage(stored, thumbnail->Picture, QRectF(thumbnail->Picture.rect()));
        } else {
            painter->fillRect(stored, QColor(225, 225, 225)); // on its way, or not shown
        }
        // Drops the picture's transform and clips, so that the note below is written upright and
        // in tile coordinates.
        painter->restore();
        if (thumbnail == nullptr && !tile.Note.isEmpty()) {
            QFont small = option.font;
            // Text inside the page is 85% of the caption's size but at least 6 points: 10 becomes
            // 8.5, while 7 would give 5.95 and becomes 6. A font sized in pixels reports -1 here
            // and also gets 6.
            small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
            painter->setFont(small);
            painter->setPen(palette.color(QPalette::Text));
            painter->drawText(tile.Page.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                              tile.Note);
        }
        break;
    }
    case TPageTile::TState::Refused: {
        painter->setPen(QPen(RefusedEdge, 2));
        painter->setBrush(RefusedFill);
        painter->drawRect(tile.Page);
        painter->drawLine(tile.Page.topLeft(), tile.Page.bottomRight());
        painter->drawLine(tile.Page.topRight(), tile.Page.bottomLeft());
        QFont small = option.font;
        small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
        painter->setFont(small);
        const QRectF text = tile.Page.adjusted(4, 4, -4, -4);
        painter->setPen(palette.color(QPalette::Base));
        // A nearly opaque white band, half as high as the text area and centred in it, keeps the
        // reason readable over the crossed lines.
        painter->fillRect(QRectF(text.left(), text.center().y() - text.height() / 4, text.width(),
                                 text.height() / 2),
                          QColor(255, 255, 255, 220));
        painter->setPen(RefusedEdge.darker(130));
        painter->drawText(text, Qt::AlignCenter | Qt::TextWordWrap, tile.Reason);
        break;
    }
    }
    if (selected) {
        // The frame's centre line runs 2 pixels outside the page and its pen is 3 wide, so it
        // reaches 3.5 pixels out and stays within the Padding of 8.
        painter->setPen(QPen(palette.color(QPalette::Highlight), 3));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(tile.Page.adjusted(-2, -2, 2, 2));
    }

    // The caption: page number, then the file name shortened in its middle.
    const QFontMetrics metrics(option.font);
    const int line = metrics.height();
    // Measured from the thumbnail square and not from the page drawn in it, so captions in one row
    // line up whatever the shapes of their pages.
    const int top = tile.Cell.top() + Padding + view->ThumbnailSize() + CaptionGap;
    const QRect numberLine(tile.Cell.left() + 2, top, tile.Cell.width() - 4, line);
    const QRect nameLine(tile.Cell.left() + 2, top + line, tile.Cell.width() - 4, line);
    painter->setFont(option.font);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(numberLine, Qt::AlignHCenter | Qt::AlignTop, tile.Number);
    painter->setPen(tile.State == TPageTile::TState::Refused ? RefusedEdge
                                                             : palette.color(QPalette::Text));
    painter->drawText(nameLine, Qt::AlignHCenter | Qt::AlignTop,
                      metrics.elidedText(tile.Name, Qt::ElideMiddle, nameLine.width()));

    if ((option.state & QStyle::State_HasFocus) && view->currentIndex() == index) {
        painter->setPen(QPen(palette.color(QPalette::Text), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // The half pixel puts the one-pixel dotted line on pixel centres, just inside the cell.
        painter->drawRect(QRectF(tile.Cell).adjusted(1.5, 1.5, -1.5, -1.5));
    }
    painter->restore();
}

// ---- The view -------------------------------------------------------------------------

TPageView::TPageView(TImageListView& list, QWidget* parent)
    : TImageListView(list, parent), loader(std::make_unique<TThumbnailLoader>(&Model(), PathRole)),
      delegate(new TPageDelegate(this)) {
    // Icon mode brings free movement and Qt's own item dragging by default, so the movement and
    // the drag mode are set after it; entries are dragged by the mouse handling of TImageListView
    // instead.
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // The view does not take ownership of a delegate set this way; this one is freed as a child of
    // the view, its parent.
    setItemDelegate(delegate);
    setGridSize(CellSize());
    setAccessibleName(tr("Pages"));
    // Runs only between showEvent and hideEvent, so a hidden view makes no regular requests.
    recheckTimer.setInterval(RecheckInterval);
    connect(&recheckTimer, &QTimer::timeout, this, &TPageView::WantShown);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TPageView::WantShown);
    connect(loader.get(), &TThumbnailLoader::Updated, this,
            [this](int row) { update(Model().index(row, 0)); });
    // Any change of the list moves pages: those in view are asked for again, and the
    // current page stays in view when it moves.
    TImageListModel& items = Model();
    // The model belongs to the other view and may live on after this one; naming this as the
    // receiver ends the connections when this view is destroyed.
    connect(&items, &QAbstractItemModel::rowsInserted, this, &TPageView::WantShown);
    connect(&items, &QAbstractItemModel::rowsRemoved, this, &TPageView::WantShown);
    connect(&items, &QAbstractItemModel::modelReset, this, &TPageView::WantShown);
    connect(&items, &QAbstractItemModel::layoutChanged, this, [this] {
        if (isVisible() && currentIndex().isValid()) {
            scrollTo(currentIndex());
        }
        WantShown();
    });
}

void TPageView::SetOptions(const TPdfOptions& newOptions) {
    options = newOptions;
    if (loader != nullptr) {
        // Only AcceptGrey matters to the check of a file. The other options change just the
        // geometry, which Tile works out at the repaint requested below.
        loader->SetAcceptGrey(options.AcceptGrey);
    }
    viewport()->update();
    WantShown();
}

QSize TPageView::CellSize() const {
    const int line = fontMetrics().height();
    return QSize(thumbnailSize + 2 * Padding, thumbnailSize + 2 * Padding + CaptionGap + 2 * line);
}

void TPageView::SetThumbnailSize(int size) {
    // Clamped before the comparison, so zooming further at either limit ends here, with no new
    // layout and no signal.
    size = std::clamp(size, MinThumbnailSize, MaxThumbnailSize);
    if (size == thumbnailSize) {
        return;
    }
    // The current page stays in view.
    thumbnailSize = size;
    setGridSize(CellSize());
    // Lays the tiles out at once, so that scrollTo works with their new positions.
    doItemsLayout();
    if (currentIndex().isValid()) {
        scrollTo(currentIndex());
    }
    viewport()->update();
    WantShown();
    emit ThumbnailSizeChanged(size);
}

// The tile of a row outside the list is a default one. For the others the cell comes from
// visualRect, in viewport coordinates like the rectangle that paint receives.
TPageTile TPageView::Tile(int row) const {
    if (model() == nullptr || row < 0 || row >= model()->rowCount()) {
        return {};
    }
    const QModelIndex index = model()->index(row, 0);
    return Tile(index, visualRect(index));
}

TPageTile TPageView::Tile(const QModelIndex& index, const QRect& cell) const {
    TPageTile tile;
    tile.Cell = cell;
    tile.Number = QString::number(index.row() + 1);
    tile.Name = FileNameOf(index.data(Qt::DisplayRole).toString());
    const QRectF square(cell.left() + (cell.width() - thumbnailSize) / 2.0, cell.top() + Padding,
                        thumbnailSize, thumbnailSize);
    // Pages not known yet, and refused ones, take a sheet's shape.
    const QRectF sheet = square.adjusted(thumbnailSize * 0.15, 0, -thumbnailSize * 0.15, 0);
    // Kept by each early return below and replaced only for an accepted page. Taking 15% off each
    // side makes a square of 160 into a sheet of 112 by 160.
    tile.Page = sheet;
    const QByteArray path = index.data(PathRole).toByteArray();
    const TPageFile* file = loader != nullptr ? loader->File(path) : nullptr;
    if (file == nullptr) {
        return tile;
    }
    if (!file->Accepted) {
        tile.State = TPageTile::TState::Refused;
        tile.Reason = QString::fromStdString(file->Reason);
        return tile;
    }
    const TPageDrawing drawing = PageDrawing(options, file->Facts);
    // PageDrawing leaves the size empty when the stored width or height is not positive. Stopping
    // here also keeps the scale below from dividing by zero.
    if (drawing.Page.isEmpty()) {
        tile.State = TPageTile::TState::Refused;
        tile.Reason = tr("empty picture");
        return tile;
    }
    // The page scaled to fit the square, standing on its caption, centred across.
    const double scale =
        std::min(square.width() / drawing.Page.width(), square.height() / drawing.Page.height());
    // A page of 595 by 842 points in a square of 160 takes the smaller scale, 160 / 842 = 0.19,
    // and shows as about 113 by 160, starting 23.5 pixels from the square's left edge. Turned on
    // its side it is 160 by 113 and starts 47 pixels down.
    const QSizeF shown = drawing.Page * scale;
    const QPointF corner(square.left() + (square.width() - shown.width()) / 2,
                         square.bottom() - shown.height());
    const QTransform toTile =
        QTransform::fromScale(scale, scale) * QTransform::fromTranslate(corner.x(), corner.y());
    tile.State = TPageTile::TState::Accepted;
    // The loader needs no null check here, since a file was found through it above.
    if (loader->TooCostly(path)) {
        tile.Note = tr("too costly to preview");
    }
    tile.Page = QRectF(corner, shown);
    // Qt applies the left operand first: stored pixels go to page points, then to the tile.
    // Swapping the two would misplace the picture.
    tile.Picture = drawing.Picture * toTile;
    tile.Clip = drawing.Clip;
    tile.ClipBox = toTile.mapRect(drawing.ClipBox);
    return tile;
}

QList<int> TPageView::RowsInView() const {
    QList<int> rows;
    if (model() == nullptr || model()->rowCount() == 0) {
        return rows;
    }
    // Every tile in view holds one of these points: a lattice finer than a tile.
    const QSize cell = CellSize();
    // A third of a cell, so no tile slips between two points: a cell of 176 by 212 gives steps of
    // 58 and 70. The minimum of 8 keeps the number of lookups bounded.
    const int stepX = std::max(8, cell.width() / 3);
    const int stepY = std::max(8, cell.height() / 3);
    const QRect area = viewport()->rect();
    // Both loops may run up to a step past the area, and the clamp pulls that last point back onto
    // the edge. In an area 400 wide with a step of 58, x = 407 becomes 399, so a column cut off at
    // the right is still found.
    for (int y = area.top() + 1; y <= area.bottom() + stepY - 1; y += stepY) {
        for (int x = area.left() + 1; x <= area.right() + stepX - 1; x += stepX) {
            const QModelIndex index =
                indexAt(QPoint(std::min(x, area.right()), std::min(y, area.bottom())));
            if (index.isValid()) {
                rows.append(index.row());
            }
        }
    }
    // One tile is usually hit by several points; sorting first brings its repeats together, as
    // std::unique removes only neighbours.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void TPageView::WantShown() {
    if (askPending) {
        return;
    }
    // Further calls return early until AskLoader runs from the event loop, so a burst of signals
    // costs one request. The timer is bound to this, so a view destroyed meanwhile is not called.
    askPending = true;
    QTimer::singleShot(0, this, &TPageView::AskLoader);
}

void TPageView::AskLoader() {
    // Cleared first, so that a change arriving during the request can queue the next one.
    askPending = false;
    if (loader == nullptr) {
        return;
    }
    // The view may have been hidden after the request was queued.
    if (!isVisible()) {
        loader->WantNothing();
        return;
    }
    // Device pixels, rounded up: a size of 160 on a screen with ratio 1.5 asks for 240.
    const int pixels = int(std::ceil(thumbnailSize * devicePixelRatioF()));
    loader->Want(RowsInView(), pixels);
}

QRect TPageView::InsertionBar() const {
    const int mark = DropMark();
    const int count = Model().Count();
    if (mark == -2 || count == 0) {
        return {};
    }
    // Dragged towards the end, the pages land after the page under the pointer; towards the
    // start, and for files from other programs, before it; below the last page, at the end.
    const QList<int> dragged = Dragging() ? SelectedRows() : QList<int>();
    // Follows the rule of DropSelected. With rows 1 and 2 dragged, a mark on row 4 puts the bar
    // after that page, and a mark on row 0 or 1 puts it before. Files from other programs leave
    // the dragged list empty, so they go before the page unless the mark is below the last one.
    const bool after = mark < 0 || (!dragged.isEmpty() && mark > dragged.first());
    const QRect page = visualRect(Model().index(mark < 0 ? count - 1 : mark, 0));
    // QRect::right() is the last pixel inside, hence the 1 added to reach the boundary; the bar of
    // 4 pixels is then centred on it.
    const int x = after ? page.right() + 1 : page.left();
    return QRect(x - 2, page.top(), 4, page.height());
}

void TPageView::paintEvent(QPaintEvent* event) {
    // The pages, then the bar where a drop puts them (instead of the list's frame).
    QListView::paintEvent(event);
    const QRect bar = InsertionBar();
    if (!bar.isEmpty()) {
        QPainter painter(viewport());
        painter.fillRect(bar, palette().color(QPalette::Highlight));
    }
    // What is painted is what is in view, once the items are laid out: asked for after the
    // paint, in one request however many tiles were painted.
    WantShown();
}

void TPageView::resizeEvent(QResizeEvent* event) {
    TImageListView::resizeEvent(event);
    WantShown();
}

void TPageView::showEvent(QShowEvent* event) {
    TImageListView::showEvent(event);
    recheckTimer.start();
    WantShown();
}

void TPageView::hideEvent(QHideEvent* event) {
    TImageListView::hideEvent(event);
    recheckTimer.stop();
    if (loader != nullptr) {
        // Withdraws the request at once, without waiting for a queued AskLoader.
        loader->WantNothing();
    }
}

void TPageView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // Qt reports 120 for one notch of a common wheel, so 240 grows the thumbnails by two steps
        // and -120 shrinks them by one.
        const int notches = event->angleDelta().y() / 120;
        if (notches != 0) {
            SetThumbnailSize(thumbnailSize + notches * ThumbnailStep);
        }
        event->accept();
        return;
    }
    TImageListView::wheelEvent(event);
}

void TPageView::keyPressEvent(QKeyEvent* event) {
    // Ctrl with the equals key also zooms in, as many keyboards have plus on that key with Shift.
    // Zoom keys return before the list's own handling, so they leave the selection alone.
    if (event->matches(QKeySequence::ZoomIn) ||
        (event->modifiers().testFlag(Qt::ControlModifier) &&
         (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal))) {
        SetThumbnailSize(thumbnailSize + ThumbnailStep);
        return;
    }
    if (event->matches(QKeySequence::ZoomOut) ||
        (event->modifiers().testFlag(Qt::ControlModifier) && event->key() == Qt::Key_Minus)) {
        SetThumbnailSize(thumbnailSize - ThumbnailStep);
        return;
    }
    TImageListView::keyPressEvent(event);
}
