#include "change_notice.h"

namespace {

ChangeListener g_listener = nullptr;

}  // namespace

void SetChangeListener(ChangeListener listener) { g_listener = listener; }

void NotifyChange(unsigned notices) {
    if (g_listener) g_listener(notices);
}
