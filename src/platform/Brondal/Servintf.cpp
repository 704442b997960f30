#include "Brondal/Servintf.h"

namespace {
IAppServerConnection* GConnection = nullptr;
}

namespace Servintf {

IAppServerConnection* Connection() { return GConnection; }
void SetConnection(IAppServerConnection* connection) { GConnection = connection; }

QString ExecXML(const QString& request)
{
    if (!GConnection)
        throw ENError(QStringLiteral("Нет соединения с сервером приложений"), -1);
    return GConnection->ExecXML(request);
}

QString ExecXML(const IXMLDOMNode& request) { return ExecXML(request.xml()); }

bool IsErrorAnswer(const IXMLDOMDocument& answer, QString* message)
{
    const IXMLDOMElement root = answer.documentElement();
    if (!root || root.tagName() != QLatin1String("ERROR"))
        return false;
    if (message) {
        QString text = root.text().trimmed();
        if (text.isEmpty())
            text = root.attribute(QStringLiteral("MESSAGE"));
        *message = text.isEmpty() ? QStringLiteral("Ошибка сервера приложений") : text;
    }
    return true;
}

IXMLDOMDocument ParseResult(const QString& answer)
{
    IXMLDOMDocument doc = NewDocument();
    if (!doc.loadXML(answer))
        throw ENError(QStringLiteral("Некорректный ответ сервера"), -1);
    QString message;
    if (IsErrorAnswer(doc, &message))
        throw ENError(message, -1);
    return doc;
}

} // namespace Servintf

namespace Servintf {

namespace {

void Collect(const IXMLDOMElement& element, TServerMessages& messages)
{
    const QString tag = element.tagName().toUpper();
    if (tag == u"ERROR") {
        const QString text = element.text().trimmed();
        messages.Errors += text.isEmpty() ? QStringLiteral("Сервер сообщил об ошибке") : text;
    } else if (tag == u"WARNING") {
        messages.Warnings += element.text().trimmed();
    } else if (tag == u"INFO") {
        messages.Infos += element.text().trimmed();
    }
    for (const IXMLDOMElement& child : element.childElements())
        Collect(child, messages);
}

} // namespace

TServerMessages CollectMessages(const IXMLDOMElement& Root)
{
    TServerMessages messages;
    if (Root)
        Collect(Root, messages);
    return messages;
}

} // namespace Servintf
