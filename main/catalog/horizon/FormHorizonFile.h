#pragma once
// "Create / Edit Horizon File": the horizon profile editor window, one per process. The
// table and the commands live in HorizonEditor; this window draws the plot and the list
// from it and opens the point dialog.
#include "catalog/horizon/HorizonEditor.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class FormHorizonPoint;

// The plot: azimuth 0 at the left edge to 359 at the right, altitude 90 at the top to -10
// at the bottom.
class HorizonPlot : public QWidget
{
    Q_OBJECT
public:
    explicit HorizonPlot(const Catalog::HorizonEditor &editor, QWidget *parent = nullptr);

    // Plot units of a pixel position and back.
    QPointF toPlot(const QPointF &pixel) const;
    QPointF toPixel(double az, double alt) const;

    std::function<void(QMouseEvent *)> mouseDown;
    std::function<void(QMouseEvent *)> mouseMove;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    const Catalog::HorizonEditor &m_editor;
};

class FormHorizonFile : public QWidget
{
    Q_OBJECT
public:
    explicit FormHorizonFile(double observerElevation, QWidget *parent = nullptr);
    ~FormHorizonFile() override;

    // The one editor window, created with the observer's elevation and shown without
    // blocking on first use.
    static FormHorizonFile *showEditor(double observerElevation);
    static FormHorizonFile *instance();

    Catalog::HorizonEditor &editor() { return m_editor; }

    // The public operations of the window.
    void ChgPoint(double az, double alt, bool remove = false) { m_editor.ChgPoint(az, alt, remove); }
    bool LoadHorizonFile(const QString &path) { return m_editor.LoadHorizonFile(path); }
    void extLoad(const QString &path) { m_editor.extLoad(path); }

    void cmdAddPoint_Click();
    void List1_Click(QListWidgetItem *item);
    void mnuPlacePoint_Click();

    // Told of each point dialog just before it is shown modally (tests answer it).
    std::function<void(FormHorizonPoint *)> pointDialogShown;

    HorizonPlot *Pic1 = nullptr;
    QListWidget *List1 = nullptr;
    QLineEdit *txtElevation = nullptr;
    QPushButton *cmdNew = nullptr;
    QPushButton *cmdLoad = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdAddPoint = nullptr;
    QPushButton *cmdExit = nullptr;
    QMenu *mnuHoriz = nullptr;
    QAction *mnuPlacePoint = nullptr;

private:
    void redraw();
    void runCommand(const std::function<void()> &command);
    void openPointDialog(const Catalog::HorizonEditor::PointEntry &entry);

    Catalog::HorizonEditor m_editor;
    static QPointer<FormHorizonFile> s_instance;
};
