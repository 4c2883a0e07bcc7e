// Controls.h - small controls of the main window: a panel with a caption, a picture
// control, balloon-shaped tool tips and the style that gives menus 32 x 32 pictures.
#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QProxyStyle>
#include <QString>
#include <QTimer>
#include <QWidget>

// A panel that draws its caption centred, in its caption colour, inside a 1 px raised
// border. Child controls are drawn over the caption, so it shows wherever none covers it.
class TPanel : public QFrame {
    Q_OBJECT
  public:
    explicit TPanel(QWidget* parent = nullptr);

    QString Caption() const { return caption; }
    void SetCaption(const QString& text);
    QColor CaptionColour() const { return captionColour; }
    void SetCaptionColour(const QColor& colour);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString caption;
    QColor captionColour;
};

// Shows one picture scaled to fit the control in both directions, keeping its aspect ratio,
// from the top-left corner, enlarged too. Without a picture it draws nothing, so what lies
// under it shows.
class TImage : public QWidget {
    Q_OBJECT
  public:
    explicit TImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture; }
    void SetPicture(const QImage& image); // a null image empties the control
    QRect PictureRect() const;            // where the picture is drawn; empty without one

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture;
};

// Shows the tool tips of one window's controls as balloons: a rounded box with a pointer
// towards the mouse pointer. The controls keep their text in QWidget::toolTip.
class TBalloonHint : public QObject {
    Q_OBJECT
  public:
    explicit TBalloonHint(QWidget* window);

    // The balloon, while one is shown; nullptr otherwise.
    QWidget* Balloon() const;
    QString BalloonText() const { return Balloon() != nullptr ? text : QString(); }
    // Shows `text` for `control` with the pointer at `target` (global coordinates).
    void ShowBalloon(QWidget* control, const QString& text, QPoint target);
    void HideBalloon();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window;
    QPointer<QWidget> balloon;
    QPointer<QWidget> control;
    QString text;
    QTimer hideTimer;
};

// Gives menus 32 x 32 pictures in place of the style's small icon size.
class TMenuPictureStyle : public QProxyStyle {
    Q_OBJECT
  public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};
