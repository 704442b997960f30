/*
 * Runs document requests on the server and turns the answers into message boxes, window
 * notifications and opened documents. ExecDocumentXML returns the raw answer after the form has
 * seen any failure, while ExecXMLProcessDocResult presents the answer itself: messages first, then
 * changed classes, then new documents. The notifier keeps its sinks in one process-wide list, so a
 * window hears of a change only if it was added before the answer is parsed.
 */
#include "Veskar/Docprocessing.h"

#include "Brondal/Nerror.h"
#include "Brondal/Servintf.h"
#include "Brondal/Utils.h"
#include "Veskar/ClientObject.h"
#include "Veskar/StdForms.h"
#include "rtl/SysUtils.h"

#include <algorithm>

namespace {

TDocNotifier g_Notifier;

const QString kCRLF = QStringLiteral("\r\n");

void ForEachElement(const IXMLDOMElement& Root, const QString& Tag,
                    const std::function<void(const IXMLDOMElement&)>& Fn)
{
    if (!Root)
        return;
    Root.forEachElement([&](const IXMLDOMElement& e) {
        if (e.tagName().compare(Tag, Qt::CaseInsensitive) == 0)
            Fn(e);
        // True keeps the walk going, so Fn gets each matching element and not just the first.
        return true;
    });
}

} // namespace

TDocNotifier* docProc = &g_Notifier;

void TDocNotifier::AddNotifySink(IClientObject* Obj, TNotifySinkKey Key)
{
    if (Obj)
        FSinks.push_back({Obj, Key});
}

// Drops all entries of the object at once, whatever classes they were added for.
void TDocNotifier::DeleteNotifySink(IClientObject* Obj)
{
    FSinks.erase(std::remove_if(FSinks.begin(), FSinks.end(),
                                [Obj](const TSink& s) { return s.Obj == Obj; }),
                 FSinks.end());
}

// The boxes come before the throw, so the user still reads the warnings of an answer that also
// carries errors. With Show 0 nothing is shown, yet RaiseErrors still turns the errors into one
// ENError.
void TDocNotifier::parseLogInfo(const IXMLDOMElement& Root, IClientObject*, int Show,
                                bool RaiseErrors)
{
    Servintf::TServerMessages messages = Servintf::CollectMessages(Root);
    if (Show & dpShowMessages) {
        messages.Warnings.removeAll(QString());
        messages.Infos.removeAll(QString());
        if (!messages.Warnings.isEmpty())
            Utils::ShowMessage(messages.Warnings.join(kCRLF), MB_OK | MB_ICONWARNING);
        if (!messages.Infos.isEmpty())
            Utils::ShowMessage(messages.Infos.join(kCRLF), MB_OK | MB_ICONINFORMATION);
    }
    if (RaiseErrors && !messages.Errors.isEmpty())
        throw ENError(messages.Errors.join(kCRLF), -1);
}

// The sink list is copied anew for each CHANGED element, so a sink added or dropped during one
// element counts from the next one on.
void TDocNotifier::parseChangedClasses(const IXMLDOMElement& Root)
{
    ForEachElement(Root, QStringLiteral("CHANGED"), [this](const IXMLDOMElement& changed) {
        const qint64 classID = Utils::GetIntAttr(changed, QStringLiteral("CLASS_ID"));
        const Variant id = changed.getAttribute(QStringLiteral("ID"));
        // A copy: a window may drop its sink while it handles the event.
        const std::vector<TSink> sinks = FSinks;
        for (const TSink& sink : sinks)
            if (sink.Key.ClassID == classID)
                if (INotifyHandler* handler = sink.Obj->NotifyHandler()) {
                    uint16_t processed = 0;
                    handler->NotifyEvent(sink.Obj, NE_DOCUMENT_CHANGED, id, processed);
                }
    });
}

namespace Docprocessing {

// The exception is held back so that the form is called after success too, then with a null
// pointer. If the form clears a failure, the caller gets what had arrived: the server's text when
// ParseResult threw, an empty string when ExecXML did.
QString ExecDocumentXML(TStdCustomForm* Form, const IXMLDOMElement& Element, IClientObject*, int)
{
    QString answer;
    std::exception_ptr error;
    try {
        answer = Servintf::ExecXML(Element);
        // An error answer is a failed action, not an answer to hand on.
        Servintf::ParseResult(answer);
    } catch (...) {
        error = std::current_exception();
    }
    if (Form)
        Form->AfterExecDocXML(Element, error);
    if (error)
        std::rethrow_exception(error);
    return answer;
}

IXMLDOMElement ExecXMLProcessDocResult(const IXMLDOMElement& Element, IClientObject* Obj, int Show)
{
    const IXMLDOMDocument answer = Servintf::ParseResult(Servintf::ExecXML(Element));
    const IXMLDOMElement root = answer.documentElement();
    if (!root)
        throw ENError(QStringLiteral("Сервер вернул некорректный ответ"), -1);
    // An error thrown here ends the call before any window is notified or any document opened.
    docProc->parseLogInfo(root, Obj, Show, true);
    docProc->parseChangedClasses(root);
    ForEachElement(root, QStringLiteral("DOCUMENT"), [Obj](const IXMLDOMElement& document) {
        const qint64 id = Utils::GetIntAttr(document, QStringLiteral("ID"));
        if (id != 0)
            DocShow(id, Utils::GetIntAttr(document, QStringLiteral("CLASS_ID")), QString(), Obj);
    });
    return root;
}

void DocShow(qint64 ID, qint64 ClassID, const QString& Params, IClientObject* Obj)
{
    if (!Obj)
        return;
    // ID 15, class 48 and Params "X=1" give "ID=15,CLASS_ID=48,X=1".
    QString params = QStringLiteral("ID=%1,CLASS_ID=%2").arg(ID).arg(ClassID);
    if (!Params.isEmpty())
        params += QLatin1Char(',') + Params;
    if (IClientObject* document = Obj->Controller()->CreateObject(QStringLiteral("DOCUMENT"),
                                                                  QString::number(ID), Obj, params))
        document->Show();
}

} // namespace Docprocessing
