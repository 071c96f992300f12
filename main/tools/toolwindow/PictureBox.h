#pragma once
// A picture box for the tool windows: a widget with a persistent picture that keeps
// what was drawn on it (also while covered or hidden), a user scale of its own choice
// and the drawing commands the tools use: Cls, PSet, Line, Circle and Print at the
// current position. The pointer's position comes out in user units.
//
// The user scale maps (ScaleLeft, ScaleTop) to the top-left pixel corner and
// (ScaleLeft + ScaleWidth, ScaleTop + ScaleHeight) to the bottom-right one; a negative
// ScaleHeight makes y grow upward. Drawing goes into image(), which is the widget's
// size (it grows with the widget and keeps its contents); nothing is drawn outside it.
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>

class QPrinter;

class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    // ---- Scale ---------------------------------------------------------------------------

    // User coordinates from (x1, y1) at the top left to (x2, y2) at the bottom right.
    // A scale of zero width or height is refused (the old scale stays).
    void Scale(double x1, double y1, double x2, double y2);
    // Back to pixels: (0, 0) top left, one unit a pixel.
    void ScalePixels();
    double ScaleLeft() const { return m_left; }
    double ScaleTop() const { return m_top; }
    double ScaleWidth() const;
    double ScaleHeight() const;
    // Pixel position (fractional) of a user point, and the user point of a pixel position.
    QPointF toPixel(double x, double y) const;
    QPointF toUser(const QPointF &pixel) const;

    // ---- Drawing state -------------------------------------------------------------------

    QColor BackColor = QColor(255, 255, 255);
    QColor ForeColor = QColor(0, 0, 0);
    // Pen width in pixels for PSet, Line and Circle (at least 1).
    int DrawWidth = 1;
    // The current position, in user units: where Print writes and where Line and PSet
    // leave off.
    double CurrentX = 0.0;
    double CurrentY = 0.0;

    // ---- Drawing into the persistent picture ----------------------------------------------

    // Fills the picture with BackColor; the current position goes to the scale's top left.
    void Cls();
    // One point in `color` (ForeColor when left out), DrawWidth pixels across.
    void PSet(double x, double y, std::optional<QColor> color = std::nullopt);
    // A line from (x1, y1) to (x2, y2), both ends drawn; or its rectangle outline (Box) or
    // the filled rectangle (BoxFilled). The current position becomes (x2, y2).
    enum class LineKind { Line, Box, BoxFilled };
    void Line(double x1, double y1, double x2, double y2,
              std::optional<QColor> color = std::nullopt, LineKind kind = LineKind::Line);
    // A line from the current position to (x2, y2).
    void LineTo(double x2, double y2, std::optional<QColor> color = std::nullopt);
    // A circle about (x, y); the radius is in horizontal user units. Filled with `fill`
    // when one is given.
    void Circle(double x, double y, double radius, std::optional<QColor> color = std::nullopt,
                std::optional<QColor> fill = std::nullopt);
    // Writes the text in ForeColor with its top left at the current position. With
    // newLine the current position then goes to the scale's left edge one text line lower;
    // without, it moves to the end of the text.
    void Print(const QString &text, bool newLine = true);
    // Width and height of a text in user units (the magnitudes).
    double TextWidth(const QString &text) const;
    double TextHeight(const QString &text = QStringLiteral("X")) const;

    // The persistent picture and the colour at a user point (an invalid colour outside).
    const QImage &image() const;
    QColor pointColor(double x, double y) const;

    // Prints the picture on one page of the printer, scaled to fit the page and centred
    // at its top. False when the printer cannot be started.
    bool printPicture(QPrinter &printer) const;

    QSize sizeHint() const override { return QSize(360, 180); }

signals:
    // The pointer over the picture, in user units, with the buttons held.
    void MouseMove(double x, double y, Qt::MouseButtons buttons);
    void MouseDown(double x, double y, Qt::MouseButton button);
    void MouseUp(double x, double y, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The picture brought to the widget's size, keeping its contents.
    QImage &picture() const;
    QColor penColor(const std::optional<QColor> &color) const;
    double pixelsPerUnitX() const;
    double pixelsPerUnitY() const;

    mutable QImage m_image;
    bool m_userScale = false;
    double m_left = 0.0;
    double m_top = 0.0;
    double m_width = 1.0;
    double m_height = 1.0;
};
