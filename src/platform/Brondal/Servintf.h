#pragma once
// Requests to the application server, through the connection the host installs
// (Servintf::SetConnection in Brondal/AppServerConnection.h).
//
// Error answers: the server reports a refused request with the root element
// ERROR carrying the message as its text (<ERROR>Сообщение</ERROR>); a MESSAGE
// attribute is read when the text is empty. ParseResult raises ENError(message, -1)
// for it, and for an answer that is not XML.

#include "Brondal/AppServerConnection.h"
#include "Brondal/Nerror.h"
#include "xml/XmlDom.h"

#include <QStringList>

namespace Servintf {

// Sends the request synchronously and returns the answer text. A transport
// failure raises; without an installed connection ENError is raised.
QString ExecXML(const QString& request);
// An element (or a document) is sent as its xml text; it stays where it is.
QString ExecXML(const IXMLDOMNode& request);
// The request as UTF-8 text, handed over as it is.
QString ExecXMLUtf8(const QByteArray& request);

// The answer as a new document; raises ENError for an error answer and for
// text that is not XML.
IXMLDOMDocument ParseResult(const QString& answer);

// The server's messages anywhere in an answer: the texts of its ERROR, WARNING
// and INFO elements in document order (an ERROR without text reads
// "Сервер сообщил об ошибке").
struct TServerMessages
{
    QStringList Errors, Warnings, Infos;
};
TServerMessages CollectMessages(const IXMLDOMElement& Root);

// True, with the message, when the document is an error answer.
bool IsErrorAnswer(const IXMLDOMDocument& answer, QString* message = nullptr);

} // namespace Servintf
