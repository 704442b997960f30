#pragma once
// The bench of the per-line settings written in row form (flags, bringing,
// groups): lines loaded in a mode, with the estimate of each line as a field
// of the stores and cdsB, and readers of what the grid, the origin store and
// the server got.
#include "LineFrameFixture.h"

#include "xml/XmlCompare.h"
#include "xml/XmlDom.h"

#include <algorithm>
#include <functional>
#include <vector>

#define EXPECT_XML_EQ(actual, expected) EXPECT_EQ(XmlDifference((actual), QString(expected)), QString())

// One way a request can go wrong; each leaves the lines as they were.
struct TRequestFailure
{
    const char* Name;
    std::function<void()> Script;
};

inline std::vector<TRequestFailure> RequestFailures()
{
    return {
        {"transport failure", [] { TestHost().Server().FailNext(); }},
        {"refused", [] { TestHost().Server().AnswerNext({}, EmulatedServer::ErrorAnswer("Строка заблокирована")); }},
        {"answer not XML", [] { TestHost().Server().AnswerNext({}, "<RESULT"); }},
    };
}

class LineSettingsFixture : public LineFrameFixture
{
protected:
    struct TLine
    {
        qint64 ID;
        std::vector<std::pair<QString, QString>> Cells;
    };

    // The lines (line n with KFSR "01n"), loaded into a frame of the mode.
    void Load(const std::vector<TLine>& lines, TEditMode mode = emNone, const TOptions& options = {})
    {
        int n = 0;
        for (const TLine& line : lines) {
            const int row = AddLine(line.ID, {11, QStringLiteral("01%1").arg(++n, 2, 10, QChar('0')), "851"});
            for (const auto& [column, value] : line.Cells)
                Server().Table(LineFixture::LinesProvider)->SetValue(row, column, value);
        }
        frame = NewFrame(mode, options);
        AddEstimateField(frame);
        frame->RefreshData(LineFixture::EstimateID, true);
        Server().ClearLog();
    }

    void GoTo(qint64 id) { ASSERT_TRUE(frame->cdsB->Locate("ID", Variant(id))); }

    // A field of the line with this ID in the store (EditingStore by default).
    QString Value(qint64 id, const QString& field, TNDataStore* store = nullptr) const
    {
        return LineValue(store ? store : frame->EditingStore, id, field);
    }
    // The field of each line in the editing store, then in the origin store: "1,0,|1,0,".
    QString Values(std::initializer_list<qint64> ids, const QString& field) const
    {
        QStringList editing, origin;
        for (qint64 id : ids) {
            editing += Value(id, field);
            origin += Value(id, field, frame->OriginStore);
        }
        return editing.join(u',') + u'|' + origin.join(u',');
    }

    QStringList Requests() const { return Server().RequestLog(); }
    // The one request sent: its root element (a null element, and a failure, when not exactly one).
    IXMLDOMElement OnlyRequest() const
    {
        const QStringList requests = Requests();
        EXPECT_EQ(requests.size(), 1);
        if (requests.size() != 1)
            return {};
        IXMLDOMDocument doc = CoDOMDocument::Create();
        EXPECT_TRUE(doc.loadXML(requests[0]));
        return doc.documentElement();
    }
    // "ID=value" of each child of the request, for the attribute.
    static QStringList Children(const IXMLDOMElement& root, const QString& child, const QString& attribute)
    {
        QStringList result;
        for (const IXMLDOMElement& element : root.childElements()) {
            EXPECT_EQ(element.tagName(), child);
            result += element.attribute("ID") + u'=' + element.attribute(attribute);
        }
        return result;
    }
    // The row element of the line as the data-access layer writes it.
    QString RowXml(qint64 id, const QString& tag) const
    {
        IXMLDOMDocument doc = CoDOMDocument::Create();
        IXMLDOMElement element = doc.createElement(tag);
        const int idColumn = frame->EditingStore->GetFieldIndex("ID");
        for (int r = 0; r < frame->EditingStore->GetRecordCount(); ++r)
            if (frame->EditingStore->GetAsLargeInt(idColumn, r) == id)
                frame->EditingStore->GetXMLRow(r, element);
        return element.xml();
    }

    // The row-form request of the lines as the DOM writes it: each line's row
    // under tag, then the attributes set on it (a field of the row in place).
    QString DomRowRequest(const QString& action, const QString& tag,
                          const std::vector<std::pair<qint64, qint64>>& lines, const QStringList& names) const
    {
        IXMLDOMDocument doc = CoDOMDocument::Create();
        IXMLDOMElement root = doc.appendChild(doc.createElement("BUDGETLINE"));
        root.setAttribute("action", action);
        const int idColumn = frame->EditingStore->GetFieldIndex("ID");
        for (const auto& [id, value] : lines) {
            IXMLDOMElement element = root.appendChild(doc.createElement(tag));
            for (int r = 0; r < frame->EditingStore->GetRecordCount(); ++r)
                if (frame->EditingStore->GetAsLargeInt(idColumn, r) == id)
                    frame->EditingStore->GetXMLRow(r, element);
            for (const QString& name : names)
                element.setAttribute(name, value);
        }
        return doc.xml();
    }
    // Texts the request must escape, in the lines' KFSR_CODE, and an amount with a fraction.
    void PutAwkwardCells(std::initializer_list<qint64> ids) const
    {
        TNDataStore* store = frame->EditingStore;
        const int idColumn = store->GetFieldIndex("ID");
        int n = 0;
        for (int r = 0; r < store->GetRecordCount(); ++r) {
            if (std::find(ids.begin(), ids.end(), store->GetAsLargeInt(idColumn, r)) == ids.end())
                continue;
            store->SetAsString(store->GetFieldIndex("KFSR_CODE"), r,
                               QStringLiteral("01&<\"%1\">'\tЁ\r\n ").arg(++n));
            store->SetAsString(store->GetFieldIndex("YEAR_AMT"), r, QStringLiteral("-1234.5"));
        }
    }

    // ESTIMATE_ID of each line, as the host's profile set-up gives it.
    static void AddEstimateField(TLineFrame* f)
    {
        for (TNDataStore* store : {f->EditingStore, f->OriginStore})
            store->FieldData().Add("ESTIMATE_ID", dtLong);
        f->cdsB->AddField<TLargeintField>("ESTIMATE_ID")->SetVisible(false);
    }

    TLineFrame* frame = nullptr;
};
