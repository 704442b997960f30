#pragma once
// The client's own settings that the host keeps.

namespace ClientParams {

// Whether the result of a document task goes to the task log (else only the
// changed classes are announced). Off until the host sets it.
bool GetDocumentTaskLog();
void SetDocumentTaskLog(bool Value);

} // namespace ClientParams
