/*
 * Checks the fixture behind the global SysDM, whose tables of parameters, rights, document
 * classes, statuses and operation types are filled by Set and Add calls. Parameters and document
 * rights are read both by direct getters and through data sets, and the two ways have to agree.
 * Several tests keep a data set while its table changes, to show that it follows the table and is
 * not a copy made once. Lookup fields of another data set rely on the same behaviour.
 */
#include "Veskar/SysDM.h"
#include "Brondal/NDataSet.h"
#include "host/testing/TestHost.h"
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

TEST(SysDM, FixtureTables)
{
    // The global must be the fixture itself, or the calls below would fill some other object.
    ASSERT_EQ(SysDM, &TestHost().SysDMFixture());
    SysDM->SetBudgetID(2024);
    SysDM->SetSysParam(QStringLiteral("planning.full"), QStringLiteral("1"));
    SysDM->SetSysParam(QStringLiteral("budget.year_lim_period"), QStringLiteral("00"));
    SysDM->SetSysRight(QStringLiteral("BudgetLine.MayChangeScope"), true);
    SysDM->SetReferenceAccessMode(QStringLiteral("ESTIMATE"), TReferenceAccessMode::ramEdit);
    SysDM->AddDocumentClass({11, QStringLiteral("Заявка"), QStringLiteral("LIMDOC")});

    EXPECT_EQ(SysDM->BudgetID(), 2024);
    // Parameter names are matched without regard to case, and so are the names of rights below.
    EXPECT_EQ(SysDM->GetSysParamValue(QStringLiteral("Planning.Full"), false, QStringLiteral("0")), QStringLiteral("1"));
    // The text comes back as stored, "00", and is not reduced to a number.
    EXPECT_EQ(SysDM->GetSysParamValue(QStringLiteral("budget.year_lim_period"), true, QStringLiteral("0")), QStringLiteral("00"));
    // A parameter that was not set gives the caller's default.
    EXPECT_EQ(SysDM->GetSysParamValue(QStringLiteral("estimate.actual"), false, QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_TRUE(SysDM->HasSysRight(QStringLiteral("budgetline.maychangescope")));
    // What was not set has its own default for each table: a right is denied, a reference is open
    // with ramFull, and an unknown document class has an empty name.
    EXPECT_FALSE(SysDM->HasSysRight(QStringLiteral("BudgetLine.MaySetControl")));
    EXPECT_EQ(SysDM->GetReferenceAccessMode(QStringLiteral("LINEGROUP")), TReferenceAccessMode::ramFull);
    EXPECT_EQ(SysDM->GetReferenceAccessMode(QStringLiteral("ESTIMATE")), TReferenceAccessMode::ramEdit);
    EXPECT_EQ(SysDM->GetClientDocumentNameFromDocClassID(11), QStringLiteral("LIMDOC"));
    EXPECT_EQ(SysDM->GetClientDocumentNameFromDocClassID(12), QString());
}

namespace {
const QString YearLimPeriod = QStringLiteral("budget.year_lim_period");

// Finds the row by NAME and returns its PARAM_VALUE, or a null Variant when there is no such row.
// That null is what tells a missing parameter from an empty one.
Variant ParamThroughDataSet(const QString& name)
{
    return SysDM->cds_SysParam_()->Lookup(QStringLiteral("NAME"), name, QStringLiteral("PARAM_VALUE"));
}
}

// The lines grid reads the parameter from the data set as an integer, its menu
// compares GetSysParamValue's text with "0": both must see the fixture's raw text.
TEST(SysDM, SysParamReadsTheSameTextThroughBothPaths)
{
    // The text is what the getter returns with "0" as its default; asInteger is the data set's
    // value with 0 for anything that is not a number. The empty, "00" and missing cases all give
    // 0, but their texts are "", "00" and "0".
    struct Case { const char* label; QString value; bool present; QString text; int asInteger; };
    const Case cases[] = {
        {"empty", QStringLiteral(""), true, QStringLiteral(""), 0},
        {"double zero", QStringLiteral("00"), true, QStringLiteral("00"), 0},
        {"number", QStringLiteral("3"), true, QStringLiteral("3"), 3},
        {"missing", QString(), false, QStringLiteral("0"), 0},
    };
    // The view is made before the fixture is filled: it must follow the table.
    ASSERT_TRUE(SysDM->cds_SysParam_()->IsEmpty());
    SysDM->SetSysParam(QStringLiteral("planning.full"), QStringLiteral("1"));
    // The cases share one fixture and depend on their order: the first adds the row, the next two
    // overwrite its value and the last removes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.present)
            SysDM->SetSysParam(YearLimPeriod, c.value);
        else
            SysDM->RemoveSysParam(YearLimPeriod);

        EXPECT_EQ(SysDM->GetSysParamValue(YearLimPeriod, false, QStringLiteral("0")), c.text);
        const Variant viaDataSet = ParamThroughDataSet(YearLimPeriod);
        // An empty value must not read as null; only a missing row does.
        EXPECT_EQ(viaDataSet.IsNull(), !c.present);
        // For the missing row VarToStr turns null into an empty string, while c.text holds the
        // getter's default "0", so the texts are compared only when the row exists.
        if (c.present) {
            EXPECT_EQ(VarToStr(viaDataSet), c.text);
        }
        EXPECT_EQ(StrToIntDef(VarToStr(viaDataSet), 0), c.asInteger);
    }
    EXPECT_EQ(SysDM->cds_SysParam_()->RecordCount(), 1);   // only planning.full is left
    EXPECT_EQ(VarToStr(ParamThroughDataSet(QStringLiteral("planning.full"))), QStringLiteral("1"));
}

TEST(SysDM, DocumentStatusLookupByClassAndStatus)
{
    // Status 2 occurs in both classes with different captions, so a lookup that used the status
    // alone could return the wrong one.
    SysDM->AddDocumentStatus({11, 0, QStringLiteral("Черновик")});
    SysDM->AddDocumentStatus({11, 2, QStringLiteral("Утверждён")});
    SysDM->AddDocumentStatus({12, 2, QStringLiteral("Исполнен")});
    TNDataSet* statuses = SysDM->cds_DocStatus_();
    const QString keys = QStringLiteral("DOCUMENTCLASS_ID;DISPSTATUS_ID");
    const QString caption = QStringLiteral("CAPTION");

    // The document list passes both ids as text.
    EXPECT_EQ(VarToStr(statuses->Lookup(keys, VarArrayOf({QStringLiteral("11"), QStringLiteral("2")}), caption)),
              QStringLiteral("Утверждён"));
    // Numbers find a row just as text does, so callers need not convert their ids.
    EXPECT_EQ(VarToStr(statuses->Lookup(keys, VarArrayOf({qint64(12), qint64(2)}), caption)), QStringLiteral("Исполнен"));
    // Class 12 and status 0 both occur, but in different rows. Both keys have to match in one row.
    EXPECT_TRUE(statuses->Lookup(keys, VarArrayOf({QStringLiteral("12"), QStringLiteral("0")}), caption).IsNull());

    // The data set fetched before Clear stays usable and now finds nothing.
    SysDM->Clear();
    EXPECT_TRUE(statuses->Lookup(keys, VarArrayOf({QStringLiteral("11"), QStringLiteral("2")}), caption).IsNull());
}

TEST(SysDM, RightsLocateByClassStatusAndName)
{
    SysDM->AddDocumentRight({11, 1, QStringLiteral("insert")});
    TNDataSet* rights = SysDM->cds_DocRight_();
    const QString keys = QStringLiteral("DOCUMENTCLASS_ID;DISPSTATUS_ID;NAME");
    const Variant wanted = VarArrayOf({qint64(11), qint64(0), QStringLiteral("insert")});

    // The only row has status 1 and 0 is wanted. A failed Locate must not move the cursor, which
    // the next check reads back as 1.
    EXPECT_FALSE(rights->Locate(keys, wanted));
    EXPECT_EQ(rights->FieldByName(QStringLiteral("DISPSTATUS_ID"))->AsLargeInt(), 1);   // the cursor stayed

    // This row matches the class and status but not the name, so Locate has to compare the third
    // key as well and go on to the next row.
    SysDM->AddDocumentRight({11, 0, QStringLiteral("edit")});
    SysDM->AddDocumentRight({11, 0, QStringLiteral("insert")});
    ASSERT_TRUE(rights->Locate(keys, wanted));
    EXPECT_EQ(rights->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("insert"));
    EXPECT_EQ(rights->FieldByName(QStringLiteral("DISPSTATUS_ID"))->AsLargeInt(), 0);
    EXPECT_TRUE(SysDM->HasDocumentRight(11, 0, QStringLiteral("insert")));
}

// Lookup fields keep the data set as their LookupDataSet: a later change of the
// table must reach them through the same pointer.
TEST(SysDM, LookupFieldsFollowTheTables)
{
    SysDM->AddDocumentClass({11, QStringLiteral("Уведомление о лимитах"), QStringLiteral("LIMDOC")});
    SysDM->AddOperType({5, QStringLiteral("Выделение")});

    TNDataStore store;
    store.FieldData().Add(QStringLiteral("DOCUMENTCLASS_ID"), dtLong);
    store.FieldData().Add(QStringLiteral("OPERTYPE_ID"), dtLong);
    // The ids are stored as text and read through large integer fields, while the lookup tables
    // hold them as numbers.
    store.AddRow({QStringLiteral("11"), QStringLiteral("5")});
    TNDataSet documents;
    documents.AddField<TLargeintField>(QStringLiteral("DOCUMENTCLASS_ID"));
    documents.AddField<TLargeintField>(QStringLiteral("OPERTYPE_ID"));
    // Adds a field with no data of its own: the value of key in the current document is searched
    // for in sourceKey of the source, and that row's CAPTION is the result. Here OPERTYPE_ID 5
    // gives the caption added for operation type 5.
    auto lookup = [&](const QString& name, const QString& key, TNDataSet* source, const QString& sourceKey) {
        TField* field = documents.AddField<TWideStringField>(name, fkLookup);
        field->SetKeyFields(key);
        field->SetLookupDataSet(source);
        field->SetLookupKeyFields(sourceKey);
        field->SetLookupResultField(QStringLiteral("CAPTION"));
        return field;
    };
    TField* docClass = lookup(QStringLiteral("DocumentClass"), QStringLiteral("DOCUMENTCLASS_ID"),
                              SysDM->cds_DocumentClass_(), QStringLiteral("ID"));
    TField* operType = lookup(QStringLiteral("OperTypeObo"), QStringLiteral("OPERTYPE_ID"), SysDM->cds_OperType_(),
                              QStringLiteral("OPERTYPE_ID"));
    documents.SetDataStore(&store);
    documents.Open();
    EXPECT_EQ(docClass->AsString(), QStringLiteral("Уведомление о лимитах"));
    EXPECT_EQ(operType->AsString(), QStringLiteral("Выделение"));

    // Adding an entry under an id already in use replaces its caption. The lookup fields are not
    // set up again, so the new text can reach them only through the data set pointers they already
    // hold.
    SysDM->AddOperType({5, QStringLiteral("Перераспределение")});
    SysDM->AddDocumentClass({11, QStringLiteral("Лимиты"), QStringLiteral("LIMDOC")});
    // The documents stay open; the refresh is what precedes reading the lookup values again.
    documents.SoftRefresh();
    EXPECT_EQ(docClass->AsString(), QStringLiteral("Лимиты"));
    EXPECT_EQ(operType->AsString(), QStringLiteral("Перераспределение"));
    ASSERT_TRUE(SysDM->cds_DocumentClass_()->Locate(QStringLiteral("ID"), qint64(11)));
    EXPECT_EQ(SysDM->cds_DocumentClass_()->FieldByName(QStringLiteral("CAPTION"))->AsString(), QStringLiteral("Лимиты"));
}
