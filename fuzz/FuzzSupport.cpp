#include "FuzzSupport.h"

#include "Brondal/NDataStore.h"
#include "xml/XmlDom.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

void Fail(const char* condition, const char* file, int line, const QString& detail)
{
    std::fprintf(stderr, "%s:%d: round trip broken: %s\n%s\n", file, line, condition, detail.toUtf8().constData());
    std::abort();
}

void EnsureApplication()
{
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the windows and hosts the targets keep for the whole run
    // outlive main, and Qt's clean-up at exit would run with them still there.
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

QString StoreRows(TNDataStore* store)
{
    IXMLDOMDocument doc = NewDocument();
    IXMLDOMElement root = doc.appendChild(doc.createElement(QStringLiteral("ROWS")));
    store->GetXMLData(root, QStringLiteral("ROW"));
    return doc.xml();
}

} // namespace Fuzz
