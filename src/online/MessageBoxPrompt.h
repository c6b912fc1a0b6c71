#pragma once

#include "online/UserPrompt.h"

class QWidget;

// Message boxes owned by a window, with Polish button texts.
class MessageBoxPrompt
{
public:
    static UserPrompt Make(QWidget* owner);
};
