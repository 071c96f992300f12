#pragma once
// The PstRotator driver: the common driver class forwarding to the UDP link of PstEngine.
// PstRotator has no tracking of its own, so the class lacks the member Tracking.
#include "drivers/common/clsRotator.h"

namespace Pst {

class PstEngine;

class PstRotator : public DriverCommon::clsRotator
{
    Q_OBJECT
public:
    explicit PstRotator(DriverCommon::DriverPort &port);
    PstEngine &pstEngine() { return *m_engine; }

private:
    PstEngine *m_engine = nullptr;
};

} // namespace Pst
