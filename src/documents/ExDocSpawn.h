#pragma once
// The spawn requests of the notice documents: the server creates the documents
// that follow from a notice (the same notice for the upper estimate, allocation
// and limit notices, cash plans); the windows only build one request per spawn
// and hand it to document processing.
//
//   per-document spawn  <TAG ID=".." VERSION=".." action=".." class=".." spawn_class=".."/>
//                       (the list writes class before action)
//   upper spawn         <EXDOC action="spawn_upper" class=".."><EXDOCS ID=".." [VERSION=".."]/>...</EXDOC>
//
// A spawn_class of 0 leaves the class to the server.

#include "xml/XmlDom.h"

#include <QString>
#include <vector>

namespace ExDocSpawn {

// One per-document spawn action of the notice list, in menu order.
struct TListSpawn {
    const char* ActionName;
    const char* Caption;
    const char* Tag;
    const char* Action;
    int SpawnClass;
};
const std::vector<TListSpawn>& ListSpawns();

QString UpperCaption();
QString LimDocCaption();

enum class TAttrOrder { Editor, List };
IXMLDOMElement DocumentRequest(const QString& Tag, const QString& ID, const QString& Version,
                               const QString& Action, int ClassNum, int SpawnClass, TAttrOrder Order);

struct TDocKey {
    QString ID;
    QString Version;   // not written when null
};
IXMLDOMElement UpperRequest(int ClassNum, const std::vector<TDocKey>& Documents);

// Gathers the answers of a spawn loop into Result: the first answer with
// entries under its root's first child is taken whole, the entries of later
// ones are appended to that first child. An answer whose root has no child, or
// whose first child has none, adds nothing.
void MergeAnswer(IXMLDOMDocument& Result, const IXMLDOMElement& AnswerRoot);

} // namespace ExDocSpawn
