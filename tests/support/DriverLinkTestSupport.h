// Gives a started driver the handles of its report channels, as the control point does
// after loading it.
#pragma once

#include "platform/driverlink/DriverLink.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace TestSupport {

// Assigns each listed channel's handle to the driver member named for it, one `let` call per
// channel in list order, and reports the outcome as a gtest result to wrap in ASSERT_TRUE or
// EXPECT_TRUE.
inline ::testing::AssertionResult giveReportHandles(
    Platform::DriverLink &link,
    std::initializer_list<Platform::ReportChannel> channels = {
        Platform::ReportChannel::AZ, Platform::ReportChannel::EL,
        Platform::ReportChannel::ELLimitLow, Platform::ReportChannel::ELLimitHigh,
        Platform::ReportChannel::AZLimitLow, Platform::ReportChannel::AZLimitHigh,
        Platform::ReportChannel::Status})
{
    for (const Platform::ReportChannel channel : channels) {
        const QString member = Platform::DriverLink::reportHandleMember(channel);
        const Platform::DriverResult r = link.let(member, Platform::DriverLink::reportHandle(channel));
        // The first failure ends the loop: later channels are not attempted, and earlier
        // assignments are not undone here.
        if (!r.ok)
            return ::testing::AssertionFailure()
                   << member.toStdString() << ": " << r.errorText.toStdString();
    }
    // An empty list also succeeds, without any call on the link.
    return ::testing::AssertionSuccess();
}

} // namespace TestSupport
