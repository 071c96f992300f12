#pragma once
// The label editor: composes a new label for a sky position ("Add") or edits, re-styles
// and deletes the labels of the view ("Edit"). It works on the working copy of a
// LabelEditing only; the caller takes the copy back unless LabelCancelled stays set.
#include "labels/LabelList.h"
#include "labels/LabelPlacement.h"

#include <QColor>
#include <QDialog>
#include <QImage>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Labels {

// What the editor needs of the main window.
struct LabelEditorContext
{
    // Scale width and height of the map picture (pixels).
    double mapWidth = 0.0;
    double mapHeight = 0.0;
    BodyPositions bodies;
    // The source catalogue path and the observer (degrees), for the text tokens.
    QString sourceFile;
    double latitude = 0.0;
    double longitude = 0.0;
    // The background colour of the map's drawing surface.
    QColor drawingBackground = Qt::black;
    // The whole-sky background picture shown for picking a background colour.
    QImage preview;
    // Starts `program` with `arguments` (no shell); absent: QProcess::startDetached.
    std::function<bool(const QString &program, const QStringList &arguments)> startProgram;
};

// Reads the longest leading decimal number of `text` (leading blanks skipped, "." as the
// decimal point); 0 when there is none; Infinity with its sign for a number past every
// double, so that a range check refuses it.
double readLeadingNumber(const QString &text);

// Colour numbers of the label records (red in the low byte) and back.
qint32 colorNumber(const QColor &c);
QColor colorFromNumber(qint32 value);

// The program and arguments that open `path` in the user's editor: $VISUAL, else
// $EDITOR (each may carry arguments of its own), else the desktop opener xdg-open. The
// path is always one argument of its own.
std::pair<QString, QStringList> scriptEditorCommand(const QString &path);

class FormAddLabel : public QDialog
{
    Q_OBJECT

public:
    FormAddLabel(LabelEditing &editing, LabelEditorContext context, QWidget *parent = nullptr);
    ~FormAddLabel() override;

    // Presets the label text; picks anchor Sun, Moon or Jupiter for those exact names.
    void AddTxt(const QString &text);
    // The same point as RA/Dec, AZ/ALT, map pixels and screen percentages.
    void SetXY(double tRAx, double tDecY, double tAZX, double tALTY, double tPixX, double tPixY,
               double tPercentX, double tPercentY);
    // "Add" or "Edit".
    void SetUsage(const QString &usage);
    void SetBackGroundColor(const QColor &color);
    // Replaces the <SOURCEFILE> and <OBSERVER> tokens (any letter case).
    QString FilterText(QString &text) const;

    // Buttons, callable without showing the dialog.
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdEdit_Click();
    void cmdCancelUpdate_Click();
    void cmdDelete_Click();
    void cmdScript_Click();
    void cmdEditScript_Click();
    void cmdColor_Click();
    void cmdFont_Click();

    QString Usage;
    QColor LBLColor = QColor(255, 255, 0);
    QString LBLFontName = QStringLiteral("Arial");
    int LBLFontSize = 12;
    bool LBLFontBold = false;
    bool LBLFontItalic = false;
    bool LBLFontUnderline = false;
    QColor LBLBackground = Qt::black;
    QColor txtColor;

    // The label index in the working copy of each row of the list.
    const std::vector<int> &rowLabels() const { return m_rowLabels; }
    bool updating() const { return m_updating; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateXY();
    void UpdateFont();
    void UpdateList();
    void setUpdateState(bool on);
    // Checks the position boxes for the anchor; false after showing the failure.
    bool validatePosition(bool checkPixels);
    bool validateScriptPath();
    QColor textBackground() const;
    void setTextBackground(const QColor &c);
    QFont currentFont() const;
    // The colours, font and flags of the boxes into a label.
    void storeStyle(ObjectLabel &l) const;
    void pickPreviewColor(const QPoint &pos);
    void message(const QString &text);
    // Whether the label takes `text`: true when a view file holds all of it, else the
    // user's answer to the question that names what a saved view would lose.
    bool keepTextAsTyped(const QString &text);

    LabelEditing &m_editing;
    LabelEditorContext m_context;
    double m_preset[8] = {};
    int EditIndex = 0;
    bool m_updating = false;
    bool m_havePresets = false;
    std::vector<int> m_rowLabels;
    QColor m_textBackground = Qt::black;
    QFont m_presetFont;

    QLabel *Pic1 = nullptr;
    QLabel *LBLDrag = nullptr;
    QLabel *LBLName = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *LBLX = nullptr;
    QLabel *LBLY = nullptr;
    QLineEdit *txtX = nullptr;
    QLineEdit *txtY = nullptr;
    QComboBox *ListType = nullptr;
    QCheckBox *chkMarker = nullptr;
    QCheckBox *chkTransparent = nullptr;
    QCheckBox *chkEnabled = nullptr;
    QLineEdit *txtScript = nullptr;
    QLineEdit *txtInterval = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdCancelUpdate = nullptr;
    QListWidget *List1 = nullptr;
    QWidget *m_listPane = nullptr;
};

} // namespace Labels
