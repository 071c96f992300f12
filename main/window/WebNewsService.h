#pragma once
// The news check of the web part on one main window: its abort flag, status line and
// pointer, and the running program's version.
#include "window/WindowServices.h"

namespace Horizel {

class FormMainCore;

class WebNewsService : public NewsService
{
public:
    explicit WebNewsService(FormMainCore &core) : m_core(core) {}
    void CheckForNews(int mode) override;

private:
    FormMainCore &m_core;
};

} // namespace Horizel
