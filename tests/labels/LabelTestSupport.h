// Helpers of the label tests: labels built field by field, script files in the program
// folder, and waiting for a script run.
#pragma once
#include "labels/LabelList.h"
#include "labels/LabelScript.h"

#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "platform/Wait.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace LabelTest {

inline ObjectLabel printed(const QString &text, double x, double y, qint16 anchor = 0)
{
    ObjectLabel l;
    l.Text = Labels::fixedText(text, ObjectLabel::kTextWidth);
    l.FontName = Labels::fixedText(QStringLiteral("DejaVu Sans"), ObjectLabel::kFontNameWidth);
    l.FontSize = 10;
    l.X = x;
    l.Y = y;
    l.Anchor = anchor;
    l.ForeColor = 0x0000FF00; // green
    l.Enabled = kFlagTrue;
    l.Transparent = kFlagTrue;
    l.ScriptFile = Labels::fixedText({}, ObjectLabel::kFileWidth);
    l.PictureFile = Labels::fixedText({}, ObjectLabel::kFileWidth);
    l.Link = Labels::fixedText({}, ObjectLabel::kLinkWidth);
    return l;
}

// Writes `text` (CR LF line ends as given) as LabelScripts/<name> in the program folder;
// returns the full path.
inline QString writeScript(const QString &name, const QString &text)
{
    const QString folder = Platform::programPath(QStringLiteral("LabelScripts"));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(Platform::Cp1252::encode(text));
    return path;
}

// Runs a script to its end (bounded wait) and returns the run's result.
inline ModuleURLGrab::LabelScriptResult runScript(const QString &path,
                                                  ModuleURLGrab::LabelScriptRun::Hooks hooks = {},
                                                  bool *finished = nullptr)
{
    ModuleURLGrab::LabelScriptRun run(path, std::move(hooks));
    bool done = false;
    QObject::connect(&run, &ModuleURLGrab::LabelScriptRun::finished, &run,
                     [&done] { done = true; });
    run.start();
    Platform::waitUntil([&done] { return done; }, 60000);
    if (finished)
        *finished = done;
    return run.result();
}

} // namespace LabelTest
