#include "window/Layout.h"
#include "text/CheckedNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Layout {

namespace {

const Readout kReadouts[] = {
    {"LBLRA", 0, 18, 54},
    {"LBLDEC", 1, 74, 58},
    {"LBLAlt", 2, 134, 54},
    {"LBLAZ", 3, 190, 62},
    {"LBLlmst", 4, 254, 66},
    {"LBLNextTransit", 5, 322, 68},
    {"LBLNextBeamTransit", 9, 392, 78},
    {"LBLglat", 7, 472, 62},
    {"LBLglng", 8, 536, 62},
    {"LBLBKG", 6, 600, 64},
};

constexpr int kValueHeight = 19;
constexpr int kCaptionHeight = 13;
// From the map's lower edge to below the readout values: the gap, the captions, the values.
constexpr int kBelowMap = 14 + kCaptionHeight + kValueHeight;

const QHash<QString, QRect> &designTable()
{
    static const QHash<QString, QRect> table = [] {
        QHash<QString, QRect> t;
        // Tool row: buttons 23 x 23 at top 4.
        t.insert(QStringLiteral("DTPick"), QRect(8, 2, 141, 21));
        t.insert(QStringLiteral("cmdUpdateSkyTime"), QRect(152, 4, 23, 23));
        t.insert(QStringLiteral("cmdTime"), QRect(176, 4, 73, 23));
        t.insert(QStringLiteral("cmdLocal"), QRect(252, 4, 41, 23));
        t.insert(QStringLiteral("cmdConnectToScope"), QRect(300, 4, 23, 23));
        t.insert(QStringLiteral("cmdTelescope"), QRect(326, 4, 23, 23));
        t.insert(QStringLiteral("cmdStopTracking"), QRect(352, 4, 23, 23));
        t.insert(QStringLiteral("cmdUndo"), QRect(380, 4, 23, 23));
        t.insert(QStringLiteral("cmdResetView"), QRect(406, 4, 23, 23));
        t.insert(QStringLiteral("cmdManualView"), QRect(432, 4, 23, 23));
        t.insert(QStringLiteral("cmdBeamChar"), QRect(458, 4, 23, 23));
        t.insert(QStringLiteral("cmdListScreen"), QRect(484, 4, 23, 23));
        t.insert(QStringLiteral("cmdBeamList"), QRect(510, 4, 23, 23));
        t.insert(QStringLiteral("LBLObserver"), QRect(538, 4, 300, 23));
        // Telescope panel and its controls (in the panel's coordinates).
        t.insert(QStringLiteral("FrameRot"), QRect(5, 24, 860, 103));
        // The captions of the requested and reported boxes ("EL", "AZ") stand above them.
        t.insert(QStringLiteral("cboRotStat"), QRect(8, 13, 200, 21));
        t.insert(QStringLiteral("LBLRotStat"), QRect(10, 15, 176, 17));
        t.insert(QStringLiteral("cmdHideTaskList"), QRect(420, 13, 90, 21));
        t.insert(QStringLiteral("LBLtaskNum"), QRect(520, 13, 60, 21));
        t.insert(QStringLiteral("LBLDesired"), QRect(585, 13, 50, 21));
        t.insert(QStringLiteral("lblDesiredANT"), QRect(640, 1, 100, 12));
        t.insert(QStringLiteral("txtMoveToALT"), QRect(640, 13, 49, 21));
        t.insert(QStringLiteral("txtMoveToAZ"), QRect(691, 13, 49, 21));
        t.insert(QStringLiteral("LBLReported"), QRect(745, 13, 55, 21));
        t.insert(QStringLiteral("LBLAnt"), QRect(760, 1, 100, 12));
        t.insert(QStringLiteral("LBLAntALT"), QRect(760, 13, 49, 21));
        t.insert(QStringLiteral("LBLAntAz"), QRect(811, 13, 49, 21));
        t.insert(QStringLiteral("LV"), QRect(8, 37, 840, 60));
        // The map and what lies inside it.
        t.insert(QStringLiteral("Pic1"), QRect(7, 33, 850, 300));
        t.insert(QStringLiteral("PicSkyMap"), QRect(0, 0, 160, 160));
        t.insert(QStringLiteral("cmdDomeSize"), QRect(2, 2, 15, 15));
        t.insert(QStringLiteral("cmdCloseDomeView"), QRect(143, 2, 15, 15));
        t.insert(QStringLiteral("Slider1"), QRect(200, 138, 251, 19));
        t.insert(QStringLiteral("ListView1"), QRect(40, 60, 420, 160));
        t.insert(QStringLiteral("txtLBLSrcList"), QRect(40, 40, 420, 20));
        // Under the map.
        t.insert(QStringLiteral("LBLREF"), QRect(7, 333, 220, 14));
        t.insert(QStringLiteral("LBLStatus"), QRect(671, 360, 180, 19));
        // Two lines: the catalogue and the background picture.
        t.insert(QStringLiteral("LBLFiles"), QRect(671, 327, 180, 28));
        t.insert(QStringLiteral("Command1"), QRect(671, 335, 60, 20));
        for (const Readout &r : kReadouts) {
            t.insert(QString::fromLatin1(r.name), QRect(r.left, 360, r.width, kValueHeight));
            t.insert(QStringLiteral("Label1_%1").arg(r.captionIndex),
                     QRect(r.left, 347, r.width, kCaptionHeight));
        }
        return t;
    }();
    return table;
}

} // namespace

QRect designRect(const QString &controlName)
{
    return designTable().value(controlName);
}

const Readout *readouts(int *count)
{
    *count = static_cast<int>(sizeof(kReadouts) / sizeof(kReadouts[0]));
    return kReadouts;
}

QHash<QString, QRect> toolRowRects(int pickerWidth, int pickerHeight)
{
    static const char *const kRightOfPicker[] = {
        "cmdUpdateSkyTime", "cmdTime",     "cmdLocal",     "cmdConnectToScope", "cmdTelescope",
        "cmdStopTracking",  "cmdUndo",     "cmdResetView", "cmdManualView",     "cmdBeamChar",
        "cmdListScreen",    "cmdBeamList", "LBLObserver"};
    QHash<QString, QRect> out;
    QRect picker = designRect(QStringLiteral("DTPick"));
    const int gained = std::max(0, pickerWidth - picker.width());
    picker.setWidth(picker.width() + gained);
    picker.setHeight(std::max(picker.height(), pickerHeight));
    out.insert(QStringLiteral("DTPick"), picker);
    for (const char *name : kRightOfPicker) {
        const QString key = QString::fromLatin1(name);
        out.insert(key, designRect(key).translated(gained, 0));
    }
    return out;
}

QList<Readout> fittedReadouts(const std::array<int, 10> &neededWidth)
{
    QList<Readout> out;
    int shift = 0;
    for (const Readout &r : kReadouts) {
        Readout fitted = r;
        fitted.left = r.left + shift;
        const int needed = neededWidth[static_cast<size_t>(r.captionIndex)];
        fitted.width = std::max(r.width, needed);
        shift += fitted.width - r.width;
        out.append(fitted);
    }
    return out;
}

int taskListRows(int rows)
{
    int n = rows > 3 ? 3 : (rows < 0 ? 0 : rows);
    n += 2;
    if (n == 2)
        n = 3;
    return n;
}

Result layoutPass(const Input &in)
{
    Result out;
    if (in.minimized || in.loading)
        return out;
    out.laidOut = true;

    auto cur = [&](const char *name) {
        const QString key = QString::fromLatin1(name);
        if (out.rects.contains(key))
            return out.rects.value(key);
        return in.current.contains(key) ? in.current.value(key) : designRect(key);
    };
    auto put = [&](const char *name, const QRect &r) {
        out.rects.insert(QString::fromLatin1(name), r);
    };

    int width = in.windowWidth;
    int height = in.windowHeight;
    if (height < kMinHeight) {
        height = kMinHeight;
        out.resize = true;
    }
    if (width < kMinWidth) {
        width = kMinWidth;
        out.resize = true;
    }
    out.windowWidth = width;
    out.windowHeight = height;

    QRect pic1 = cur("Pic1");
    if (in.showTelescopePanel) {
        out.mnuShowTelescopePanelChecked = true;
        out.frameRotVisible = true;
        QRect frame = cur("FrameRot");
        frame.moveLeft(5);
        QRect lv = cur("LV");
        lv.setHeight(20 * taskListRows(in.lvRows));
        const int buttonHeight = cur("cmdConnectToScope").height();
        frame.setHeight((in.lvVisible ? lv.height() : 0) + buttonHeight + 20);
        pic1.moveTop(frame.top() + frame.height() + 4);
        pic1.setHeight(height - ((in.sliderValue + 110) + frame.height()));
        frame.setWidth(width - 20);

        QRect lblAnt = cur("LBLAnt");
        lblAnt.moveLeft(frame.width() + frame.left() - (lblAnt.width() + 20));
        QRect lblAntAlt = cur("LBLAntALT");
        lblAntAlt.moveLeft(lblAnt.left());
        QRect lblAntAz = cur("LBLAntAz");
        lblAntAz.moveLeft(lblAntAlt.left() + lblAntAlt.width() + 2);
        QRect reported = cur("LBLReported");
        reported.moveLeft(lblAnt.left() - (reported.width() + 2));
        QRect desiredAnt = cur("lblDesiredANT");
        desiredAnt.moveLeft(reported.left() - (desiredAnt.width() + 8));
        QRect moveAlt = cur("txtMoveToALT");
        moveAlt.moveLeft(desiredAnt.left());
        QRect moveAz = cur("txtMoveToAZ");
        moveAz.moveLeft(moveAlt.left() + moveAlt.width() + 2);
        QRect desired = cur("LBLDesired");
        desired.moveLeft(desiredAnt.left() - (desired.width() + 4));
        QRect taskNum = cur("LBLtaskNum");
        taskNum.moveLeft(desired.left() - (taskNum.width() + 3));
        QRect hide = cur("cmdHideTaskList");
        hide.moveTop(taskNum.top());
        hide.moveLeft(taskNum.left() - (hide.width() + 8));
        QRect combo = cur("cboRotStat");
        combo.setWidth(hide.left() - 8 - combo.left());
        lv.setWidth(frame.width() - 20);

        put("FrameRot", frame);
        put("LV", lv);
        put("LBLAnt", lblAnt);
        put("LBLAntALT", lblAntAlt);
        put("LBLAntAz", lblAntAz);
        put("LBLReported", reported);
        put("lblDesiredANT", desiredAnt);
        put("txtMoveToALT", moveAlt);
        put("txtMoveToAZ", moveAz);
        put("LBLDesired", desired);
        put("LBLtaskNum", taskNum);
        put("cmdHideTaskList", hide);
        put("cboRotStat", combo);
        put("LBLRotStat", QRect(combo.left() + 2, combo.top() + 2, std::max(0, combo.width() - 24),
                                combo.height() - 4));
    } else {
        pic1.moveTop(33);
        pic1.setHeight(height - (in.sliderValue + 110));
    }
    // The window's height counts its title and menu bars, whose size varies with the
    // desktop: with a low slider value the readouts would fall below the window.
    if (in.clientHeight > 0) {
        const int client = in.clientHeight + (height - in.windowHeight);
        const int room = client - (pic1.top() + kBelowMap);
        if (pic1.height() > room)
            pic1.setHeight(std::max(room, 1));
    }
    pic1.moveLeft(7);
    pic1.setWidth(width - 30);
    put("Pic1", pic1);
    put("pic2", pic1);

    QRect dtPick = cur("DTPick");
    dtPick.moveLeft(pic1.left());
    put("DTPick", dtPick);
    QRect skyTime = cur("cmdUpdateSkyTime");
    skyTime.moveLeft(dtPick.left() + dtPick.width() + 7);
    put("cmdUpdateSkyTime", skyTime);

    const int mapBottom = pic1.top() + pic1.height();
    QRect ref = cur("LBLREF");
    ref.moveTop(mapBottom);
    put("LBLREF", ref);

    const int captionTop = mapBottom + 14;
    int count = 0;
    const Readout *list = readouts(&count);
    int valueTop = captionTop + kCaptionHeight;
    for (int i = 0; i < 10; ++i) {
        const QString key = QStringLiteral("Label1_%1").arg(i);
        QRect caption = in.current.contains(key) ? in.current.value(key) : designRect(key);
        caption.moveTop(captionTop);
        out.rects.insert(key, caption);
        if (i == 0)
            valueTop = caption.top() + caption.height();
    }
    for (int i = 0; i < count; ++i) {
        QRect value = cur(list[i].name);
        value.moveTop(valueTop);
        put(list[i].name, value);
    }

    const QRect bkg = cur("LBLBKG");
    QRect status = cur("LBLStatus");
    status.moveLeft(bkg.left() + bkg.width() + 7);
    status.moveTop(valueTop);
    status.setWidth(std::abs(pic1.left() + pic1.width() - (bkg.left() + bkg.width()) - 7));
    put("LBLStatus", status);

    // LBLFiles sits 10 twips (not pixels) right of the status line.
    QRect files = cur("LBLFiles");
    files.moveTop(ToInteger<int>(std::round(status.top() - (files.height() + 1.3))));
    files.moveLeft(status.left() + ToInteger<int>(std::round(
                                       10.0 / (in.twipsPerPixelX > 0 ? in.twipsPerPixelX : 15.0))));
    put("LBLFiles", files);
    QRect command1 = cur("Command1");
    command1.moveLeft(status.left());
    command1.moveTop(ToInteger<int>(std::round(status.top() - (command1.height() + 1.3))));
    put("Command1", command1);

    const QRect list1 = cur("ListView1");
    QRect title = cur("txtLBLSrcList");
    title.moveLeft(list1.left());
    title.moveTop(list1.top() - title.height());
    put("txtLBLSrcList", title);

    const QRect beamList = cur("cmdBeamList");
    QRect observer = cur("LBLObserver");
    observer.moveLeft(beamList.left() + beamList.width() + 5);
    observer.setHeight(beamList.height());
    observer.setWidth(width - (observer.left() + 20));
    put("LBLObserver", observer);
    return out;
}

} // namespace Layout
