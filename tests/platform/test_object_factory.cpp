#include "platform/ObjectFactory.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace Platform;

namespace {
class FakeHelper : public QObject
{
public:
    int answer = 42;
};
} // namespace

TEST(ObjectFactory, CreatesRegisteredObjectsByNameWithoutRegardToCase)
{
    EXPECT_FALSE(registerObjectCreator(QStringLiteral("HL_Helper.HLHelper"),
                                       [] { return std::make_unique<FakeHelper>(); }));
    EXPECT_TRUE(isObjectRegistered(QStringLiteral("hl_helper.hlhelper")));
    QString error;
    auto obj = createObjectAs<FakeHelper>(QStringLiteral("HL_HELPER.HLHelper"), &error);
    ASSERT_NE(obj, nullptr) << error.toStdString();
    EXPECT_EQ(obj->answer, 42);
    // two calls, two objects
    auto other = createObject(QStringLiteral("HL_Helper.HLHelper"));
    EXPECT_NE(other.get(), obj.get());
    EXPECT_TRUE(registeredObjectNames().contains(QStringLiteral("HL_Helper.HLHelper")));
    EXPECT_TRUE(unregisterObjectCreator(QStringLiteral("HL_Helper.HLHelper")));
    EXPECT_FALSE(unregisterObjectCreator(QStringLiteral("HL_Helper.HLHelper")));
}

TEST(ObjectFactory, UnknownNameIsAClearError)
{
    QString error;
    EXPECT_EQ(createObject(QStringLiteral("GustProbe.clsGustProbe"), &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("Cannot create object \"GustProbe.clsGustProbe\": no class of "
                                    "that name is registered."));
    EXPECT_EQ(createObject(QStringLiteral("GustProbe.clsGustProbe")), nullptr); // no error sink
}

TEST(ObjectFactory, ReplacingAndWrongKindAndFailingCreator)
{
    registerObjectCreator(QStringLiteral("Test.Thing"), [] { return std::make_unique<QTimer>(); });
    EXPECT_TRUE(registerObjectCreator(QStringLiteral("test.thing"),
                                      [] { return std::make_unique<FakeHelper>(); }));
    QString error;
    EXPECT_NE(createObjectAs<FakeHelper>(QStringLiteral("Test.Thing"), &error), nullptr);
    EXPECT_EQ(createObjectAs<QTimer>(QStringLiteral("Test.Thing"), &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("not of the kind"))) << error.toStdString();

    registerObjectCreator(QStringLiteral("Test.Broken"), [] { return std::unique_ptr<QObject>(); });
    EXPECT_EQ(createObject(QStringLiteral("Test.Broken"), &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("creator failed"))) << error.toStdString();
    unregisterObjectCreator(QStringLiteral("Test.Thing"));
    unregisterObjectCreator(QStringLiteral("Test.Broken"));
}
