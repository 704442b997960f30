/*
 * Keeps one process-wide flag, read and written directly with no locking.
 */
#include "Veskar/ClientParams.h"

namespace ClientParams {

namespace {
bool g_DocumentTaskLog = false;
}

bool GetDocumentTaskLog() { return g_DocumentTaskLog; }

void SetDocumentTaskLog(bool Value) { g_DocumentTaskLog = Value; }

} // namespace ClientParams
