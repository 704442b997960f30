#pragma once
// Document processing of the client framework: running a document action on
// the server and presenting what the server answered, and the notifier that
// tells the windows of a document class that documents of it changed.
//
// Answers (the format is ours): ERROR, WARNING and INFO elements anywhere in
// the answer carry the server's messages; a CHANGED element with CLASS_ID (and
// ID) names a document the action changed; a DOCUMENT element with ID and
// CLASS_ID names a document it made.

#include "xml/XmlDom.h"

#include <QString>
#include <vector>

class IClientObject;
class TStdCustomForm;

// Show: a plain bit mask; bit 0 shows the server's warnings and information.
constexpr int dpShowMessages = 0x1;

namespace Docprocessing {

// Sends the document action and returns the answer text. A failure (the
// transport's, an error answer or text that is no XML) is handed to Form's
// AfterExecDocXML, which may clear it; a failure it keeps goes on.
QString ExecDocumentXML(TStdCustomForm* Form, const IXMLDOMElement& Element, IClientObject* Obj,
                        int Show);
// Sends the request and presents the result: an error answer (or text that is
// no XML) raises ENError; the messages are shown as Show asks; the classes the
// answer names as changed are notified; each document it made is opened
// through the host's controller (DocShow). Returns the answer's root.
IXMLDOMElement ExecXMLProcessDocResult(const IXMLDOMElement& Element, IClientObject* Obj, int Show);
// Opens a document through the host's controller: kind "DOCUMENT", name the
// ID, parameters "ID=..,CLASS_ID=.." and Params.
void DocShow(qint64 ID, qint64 ClassID, const QString& Params, IClientObject* Obj);

} // namespace Docprocessing

// What a window listens to: kind 0 with a class ID, documents of that class.
struct TNotifySinkKey {
    quint8 Kind = 0;
    qint64 ClassID = 0;
};

class TDocNotifier {
public:
    void AddNotifySink(IClientObject* Obj, TNotifySinkKey Key);
    void DeleteNotifySink(IClientObject* Obj);
    // Shows the answer's messages as Show asks; raises ENError for its errors
    // when RaiseErrors.
    void parseLogInfo(const IXMLDOMElement& Root, IClientObject* Obj, int Show, bool RaiseErrors);
    // Sends event 5 (the document's ID as data) to the windows that listen to
    // the class of each CHANGED element.
    void parseChangedClasses(const IXMLDOMElement& Root);
    int SinkCount() const { return int(FSinks.size()); }
    void Clear() { FSinks.clear(); }

private:
    struct TSink {
        IClientObject* Obj;
        TNotifySinkKey Key;
    };
    std::vector<TSink> FSinks;
};

// The process's notifier.
extern TDocNotifier* docProc;
