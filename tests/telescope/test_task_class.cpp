// The task class: the values of a new task, what each kind of property takes, the
// channel range, and shared versus copied tasks.
#include "telescope/clsRotatorTask.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using Telescope::clsRotatorTask;
using Telescope::TaskValue;

TEST(TaskClass, ANewTaskHoldsTheZeroValues)
{
    const clsRotatorTask t;
    EXPECT_EQ(t.Pnum, 0) << "Mercury until a creator sets it";
    EXPECT_EQ(t.ra, 0.0);
    EXPECT_EQ(t.dec, 0.0);
    EXPECT_EQ(t.AZ, 0.0);
    EXPECT_EQ(t.EL, 0.0);
    EXPECT_EQ(t.MaxMapEL + t.MinMapEL + t.MaxMapAZ + t.MinMapAz, 0.0);
    EXPECT_EQ(t.StartTime, 0.0);
    EXPECT_EQ(t.StopTime, 0.0);
    EXPECT_EQ(t.TrendmillPort, 0);
    for (const QString *text : {&t.ObjectName, &t.TaskType, &t.StartType, &t.StopType,
                                &t.TrendmillIP, &t.TrendmillPW, &t.TrendmillProfile})
        EXPECT_TRUE(text->isEmpty());
    for (bool flag : {t.NoWait, t.UseTrendmill, t.TrendmillIsServer, t.TrendmillPublish,
                      t.TrendmillStop, t.Started, t.TaskComplete})
        EXPECT_FALSE(flag);
    // The getters return references into the task, so their addresses stay good as long as t
    // lives.
    for (const TaskValue *v : {&t.ELspeed, &t.AZspeed, &t.UpdateValue, &t.UpdateMethod, &t.StopVal,
                               &t.StartVal(), &t.TrendmillRAChannel(), &t.TrendmillDECChannel(),
                               &t.TrendmillELChannel(), &t.TrendmillAZChannel()}) {
        // Empty is a state of its own and not the number 0, though it converts to 0 and to an
        // empty text.
        EXPECT_TRUE(v->isEmpty());
        EXPECT_EQ(v->toNumber(), 0.0) << "a channel never set counts as 0, off";
        EXPECT_EQ(v->toText(), QString());
    }
}

TEST(TaskClass, ChannelsTakeOnlyEmptyOrAWholeNumberFrom0To8)
{
    struct Case
    {
        const char *what;
        TaskValue given;
        bool stored;
        TaskValue held; // what the channel holds afterwards when stored
    };
    // Accepted values are held as whole numbers, so 3.0 and the text " 4 " compare equal to 3 and
    // 4 afterwards. The refused ones cover both ends of the range, fractions, texts and
    // references.
    const Case cases[] = {
        {"0 switches the channel off", TaskValue(0), true, TaskValue(0)},
        {"8", TaskValue(8), true, TaskValue(8)},
        {"3.0 is a whole number", TaskValue(3.0), true, TaskValue(3)},
        {"Empty", TaskValue(), true, TaskValue()},
        {"a text holding a channel", TaskValue(" 4 "), true, TaskValue(4)},
        {"9", TaskValue(9), false, {}},
        {"-1", TaskValue(-1), false, {}},
        {"2.5 is no channel", TaskValue(2.5), false, {}},
        {"a text that is no number", TaskValue("x"), false, {}},
        {"a text with more than a number", TaskValue("3x"), false, {}},
        {"an object reference", TaskValue::reference(std::make_shared<QObject>()), false, {}},
    };
    using Getter = const TaskValue &(clsRotatorTask::*)() const;
    using Setter = void (clsRotatorTask::*)(const TaskValue &);
    // Pointers to each getter and setter let the same eleven cases run against all four channels,
    // which also shows that each pair works on the same channel.
    const std::pair<Getter, Setter> channels[] = {
        {&clsRotatorTask::TrendmillRAChannel, &clsRotatorTask::setTrendmillRAChannel},
        {&clsRotatorTask::TrendmillDECChannel, &clsRotatorTask::setTrendmillDECChannel},
        {&clsRotatorTask::TrendmillELChannel, &clsRotatorTask::setTrendmillELChannel},
        {&clsRotatorTask::TrendmillAZChannel, &clsRotatorTask::setTrendmillAZChannel},
    };
    for (const auto &[get, set] : channels) {
        for (const Case &c : cases) {
            // A fresh task for each case keeps one result from leaking into the next. It is seeded
            // with 5 because a refused value must leave the old one standing, which an Empty
            // channel could not tell from being cleared.
            clsRotatorTask t;
            (t.*set)(TaskValue(5));
            (t.*set)(c.given);
            const TaskValue want = c.stored ? c.held : TaskValue(5);
            EXPECT_EQ((t.*get)(), want) << c.what;
        }
    }
}

TEST(TaskClass, VariantsKeepValuesAndReferencesButTheStartValueTakesNoReference)
{
    auto object = std::make_shared<QObject>();
    clsRotatorTask t;

    t.StopVal = TaskValue::reference(object);
    EXPECT_EQ(t.StopVal.object(), object) << "the same object comes back";
    // Assigning a text replaces the reference altogether, so object() is null from then on.
    t.StopVal = TaskValue("01:00:00");
    EXPECT_EQ(t.StopVal.toText(), QStringLiteral("01:00:00"));
    EXPECT_EQ(t.StopVal.object(), nullptr);

    t.setStartVal(TaskValue("00:00:00"));
    // The setter drops a reference silently and the earlier text stays. Empty is accepted, so the
    // start value can still be cleared.
    t.setStartVal(TaskValue::reference(object));
    EXPECT_EQ(t.StartVal(), TaskValue("00:00:00"));
    t.setStartVal(TaskValue());
    EXPECT_TRUE(t.StartVal().isEmpty());

    t.AZspeed = TaskValue(0.5);
    EXPECT_EQ(t.AZspeed.toText(), QStringLiteral("0.5")) << "'.' whatever the locale";
    // The number is read from the front of the text and ends at the first colon. The channels are
    // stricter and refuse "3x" outright.
    EXPECT_EQ(TaskValue("12:30:00").toNumber(), 12.0);
}

TEST(TaskClass, ReferencesShareATaskAndACopyIsATaskOfItsOwn)
{
    auto task = std::make_shared<clsRotatorTask>();
    std::shared_ptr<clsRotatorTask> other = task;
    other->ObjectName = QStringLiteral("CAS A");
    EXPECT_EQ(task->ObjectName, QStringLiteral("CAS A"));

    // Copied through the dereferenced pointer, so the new name stays out of the shared task.
    clsRotatorTask copy = *task;
    copy.ObjectName = QStringLiteral("CYG A");
    EXPECT_EQ(task->ObjectName, QStringLiteral("CAS A"));
}

TEST(TaskClass, CopyingTaskValuesLeavesTheRunFlagsOfTheTarget)
{
    clsRotatorTask from;
    from.TaskType = QStringLiteral("TRACK");
    from.StopVal = TaskValue("00:20:00");
    from.setTrendmillAZChannel(TaskValue(3));
    from.StartTime = 46000.5;
    // The flags are set to the opposite of those in the target, so copying them by mistake would
    // show.
    from.Started = true;
    from.TaskComplete = true;
    clsRotatorTask to;
    to.Started = false;
    to.TaskComplete = false;
    // Unlike plain assignment, this carries the task's settings and times across but not Started
    // and TaskComplete, so a target keeps its own progress.
    Telescope::CopyTaskValues(from, to);
    EXPECT_EQ(to.TaskType, QStringLiteral("TRACK"));
    EXPECT_EQ(to.StopVal, TaskValue("00:20:00"));
    EXPECT_EQ(to.TrendmillAZChannel(), TaskValue(3));
    EXPECT_EQ(to.StartTime, 46000.5);
    EXPECT_FALSE(to.Started);
    EXPECT_FALSE(to.TaskComplete);
}
