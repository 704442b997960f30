// Reference editors: opening the host's reference through the window's client
// object, taking the pick, committing typed text, and the data-bound editor.
#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdFrame.h"
#include "host/testing/TestHost.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// A frame with one reference editor, bound to a window of the test tree. The editor is given the
// frame as its owner, so the fixture does not delete it.
struct ReferenceEditFixture : ::testing::Test
{
    ReferenceEditFixture()
    {
        window = TestHost().Tree().AddWindow(QStringLiteral("\\EXPBUDGETEDITOR\\Lines"));
        frame.SetName(QStringLiteral("FilterFrame"));
        frame.SetObj(window);
        // Results of child windows reach the editor by way of the frame, so the frame has to be
        // the window's handler.
        window->SetNotifyHandler(&frame);
        edit = new TReferenceEdit(&frame);
        edit->SetName(QStringLiteral("reOrg"));
        edit->SetRefName(QStringLiteral("ORG"));
        edit->SetRefParams(QStringLiteral("MULTISELECT=1,CAPTION=Организация"));
        edit->OnChange = [this](TComponent*) { ++changes; };
    }
    // The window belongs to the host's tree, while the frame is a member that is about to be
    // destroyed. The handler is cleared first so that the window keeps no pointer to it.
    ~ReferenceEditFixture() override { window->SetNotifyHandler(nullptr); }

    TTestClientObject* Child() const
    {
        // The editor names its reference window after the frame and itself, joined by a dot.
        return static_cast<TTestClientObject*>(window->FindChild(QStringLiteral("FilterFrame.reOrg")));
    }
    // The user picks in the reference window the editor opened.
    uint16_t PickInReference(const char* id, const char* caption)
    {
        TTestClientObject* child = Child();
        EXPECT_NE(child, nullptr);
        // The same child serves repeated picks, so the fields of an earlier pick are dropped
        // first.
        child->ClearChosen();
        child->SetChosenField(QStringLiteral("ID"), Variant(QString::fromUtf8(id)));
        child->SetChosenField(QStringLiteral("CAPTION"), Variant(QString::fromUtf8(caption)));
        // The returned flags tell whether the frame took the result: kProcessed for a pick, 0 for
        // a result nobody claimed.
        return TestHost().Tree().deliverResult(child, NE_CHILD_RESULT);
    }

    TTestClientObject* window = nullptr;
    TStdFrame frame{nullptr};
    TReferenceEdit* edit = nullptr;
    int changes = 0;
};

TEST_F(ReferenceEditFixture, ClickOpensTheReferenceAndThePickComesBackAsCaptionAndHint)
{
    // A value set before the click makes the editor position the reference on it. That is the
    // "ID=5" of the locate event, which comes before the window is shown.
    edit->SetValue(Variant(qint64(5)));
    edit->Click();
    EXPECT_EQ(TestHost().Tree().EventLines(),
              (QStringList{QStringLiteral("create \\EXPBUDGETEDITOR\\Lines\\FilterFrame.reOrg"),
                           QStringLiteral("bind \\EXPBUDGETEDITOR\\Lines\\FilterFrame.reOrg"),
                           QStringLiteral("locate \\EXPBUDGETEDITOR\\Lines\\FilterFrame.reOrg"),
                           QStringLiteral("show \\EXPBUDGETEDITOR\\Lines\\FilterFrame.reOrg")}));
    EXPECT_EQ(TestHost().Tree().Events()[0].Kind, QStringLiteral("ORG"));
    EXPECT_EQ(TestHost().Tree().Events()[0].Params, QStringLiteral("MULTISELECT=1,CAPTION=Организация"));
    EXPECT_EQ(TestHost().Tree().Events()[2].Text, QStringLiteral("ID=5"));

    // With multiple choice, IDs and captions arrive as comma-separated lists. The ID list becomes
    // the value as it is, and the caption list becomes both text and hint.
    EXPECT_EQ(PickInReference("7,8", "Школа №1,Школа №2"), kProcessed);
    EXPECT_EQ(edit->Value().ToString(), QStringLiteral("7,8"));
    EXPECT_EQ(edit->Text(), QStringLiteral("Школа №1,Школа №2"));
    EXPECT_EQ(edit->Hint(), QStringLiteral("Школа №1,Школа №2"));
    EXPECT_EQ(edit->toolTip(), edit->Hint());
    EXPECT_EQ(edit->EditState(), resPicked);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit->ChosenFieldValue(QStringLiteral("CAPTION")).ToString(), QStringLiteral("Школа №1,Школа №2"));

    // A second click reuses the window; changed parameters open a new one.
    edit->Click();
    EXPECT_EQ(window->ChildCount(), 1);
    // Single choice rewrites MULTISELECT=1 to MULTISELECT=0 in the parameters. The open window no
    // longer matches them, so the next click creates a new one under the same name.
    edit->SetSingleChoice(true);
    edit->Click();
    ASSERT_NE(Child(), nullptr);
    EXPECT_EQ(Child()->Params(), QStringLiteral("MULTISELECT=0,CAPTION=Организация"));
    EXPECT_TRUE(TestHost().Failures().isEmpty());
}

TEST_F(ReferenceEditFixture, TheHookShapesTheShownTextAndMayKeepAHintOfItsOwn)
{
    // On a pick the hook runs with ToReference false and LookupResult holding the caption. What it
    // leaves there becomes the text, so "Школа" turns into "[Школа]", while the value stays the
    // picked ID. A hint set inside the hook is not overwritten by the caption afterwards.
    edit->SetOnRefToEdit([](TCustomReferenceEdit* Sender, Variant& LookupResult, bool ToReference) {
        ASSERT_FALSE(ToReference);
        Sender->SetHint(QStringLiteral("hint: ") + Sender->ChosenFieldValue(QStringLiteral("CAPTION")).ToString());
        LookupResult = Variant(QStringLiteral("[") + LookupResult.ToString() + QStringLiteral("]"));
    });
    edit->Click();
    PickInReference("3", "Школа");
    EXPECT_EQ(edit->Text(), QStringLiteral("[Школа]"));
    EXPECT_EQ(edit->Hint(), QStringLiteral("hint: Школа"));
    EXPECT_EQ(edit->Value().ToString(), QStringLiteral("3"));
}

TEST_F(ReferenceEditFixture, AResultOfAnotherChildIsNotAPick)
{
    edit->Click();
    // This child belongs to the same window but does not carry the editor's name, so its result
    // must be left unprocessed and the value stays Null.
    IClientObject* other = window->CreateChild({QStringLiteral("DOC"), QStringLiteral("Other"), nullptr, QString(), QString()});
    EXPECT_EQ(TestHost().Tree().deliverResult(other, NE_CHILD_RESULT), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(edit->Value().IsNull());
}

TEST_F(ReferenceEditFixture, ReadOnlyOrWithoutAClientObjectNothingOpens)
{
    int clicks = 0;
    // A read-only editor still reports the click to OnClick; only opening the reference and typing
    // are blocked.
    edit->OnClick = [&](TComponent*) { ++clicks; };
    edit->SetReadOnly(true);
    edit->Click();
    edit->TypeText(QStringLiteral("x"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(window->ChildCount(), 0);
    EXPECT_TRUE(edit->Text().isEmpty());

    // Without a frame there is no client object to create a window from, and OpenReference reports
    // that by returning false, not by throwing.
    TReferenceEdit lonely;
    lonely.SetRefName(QStringLiteral("ORG"));
    EXPECT_FALSE(lonely.OpenReference());
}

// Each case starts from value 41 and the text "старое", types something and leaves the editor. The
// text becomes a value only at Exit; until then the editor is just marked as modified and typed.
TEST(ReferenceEdit, CommittingTypedText)
{
    struct Case
    {
        const char* name;
        const char* keyField;
        const char* resultField;
        bool referenceOnly;
        bool hook;
        const char* typed;
        const char* value;   // nullptr: Null
        bool raises;
    };
    // With equal key and result fields the typed text is itself a key. With different ones a typed
    // caption says nothing about the ID, so a reference-only editor refuses it unless the hook
    // converts it.
    const Case cases[] = {
        {"codes stand for themselves", "CODE", "CODE", true, false, "0102", "0102", false},
        {"blanks around are dropped", "CODE", "CODE", true, false, " 0102 ", "0102", false},
        {"empty text clears", "ID", "CAPTION", true, false, "", nullptr, false},
        {"a caption must be picked", "ID", "CAPTION", true, false, "Школа", "41", true},
        {"free text is allowed", "ID", "CAPTION", false, false, "Школа", "Школа", false},
        {"the hook converts", "ID", "CAPTION", true, true, "a,b", "A,B", false},
        {"the hook refuses", "ID", "CAPTION", true, true, "bad", "41", true},
    };
    for (const Case& c : cases) {
        TReferenceEdit edit;
        edit.SetKeyField(QString::fromUtf8(c.keyField));
        edit.SetResultField(QString::fromUtf8(c.resultField));
        edit.SetReferenceOnly(c.referenceOnly);
        if (c.hook)
            edit.SetOnRefToEdit([](TCustomReferenceEdit*, Variant& LookupResult, bool ToReference) {
                // Committing runs the hook in the direction opposite to a pick: it gets the typed
                // text and must leave the value, so "a,b" is committed as "A,B". Throwing is its
                // way to refuse.
                ASSERT_TRUE(ToReference);
                if (LookupResult.ToString() == QStringLiteral("bad"))
                    throw Exception(QStringLiteral("Неверный формат"));
                LookupResult = Variant(LookupResult.ToString().toUpper());
            });
        // The starting state is set before OnChange is attached, so changes counts the commit
        // alone.
        edit.SetValue(Variant(qint64(41)));
        edit.SetText(QStringLiteral("старое"));
        int changes = 0;
        edit.OnChange = [&](TComponent*) { ++changes; };
        edit.TypeText(QString::fromUtf8(c.typed));
        EXPECT_TRUE(edit.Modified()) << c.name;
        EXPECT_EQ(edit.EditState(), resTyped) << c.name;
        // A refusal takes the typed text back and keeps the old value without reporting a change.
        // Both outcomes clear Modified, so leaving the editor again would not repeat the commit.
        if (c.raises) {
            EXPECT_THROW(edit.Exit(), Exception) << c.name;
            EXPECT_EQ(edit.Text(), QStringLiteral("старое")) << c.name;
            EXPECT_EQ(changes, 0) << c.name;
        } else {
            edit.Exit();
            EXPECT_EQ(changes, 1) << c.name;
        }
        EXPECT_FALSE(edit.Modified()) << c.name;
        // Emptied text is committed as Null, not as an empty string.
        if (c.value)
            EXPECT_EQ(edit.Value().ToString(), QString::fromUtf8(c.value)) << c.name;
        else
            EXPECT_TRUE(edit.Value().IsNull()) << c.name;
    }
}

TEST(ReferenceEdit, ExitWithoutTypingCommitsNothing)
{
    TReferenceEdit edit;
    int exits = 0;
    int changes = 0;
    edit.OnExit = [&](TComponent*) { ++exits; };
    edit.OnChange = [&](TComponent*) { ++changes; };
    edit.SetValue(Variant(qint64(3)));
    // Nothing was typed, so OnExit runs but the value is not committed again and OnChange stays
    // silent.
    edit.Exit();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(edit.Value().ToString(), QStringLiteral("3"));
}

// Adds a data-bound editor on the same frame, over two rows: 5 "Школа" and 6 "Больница". The
// members here are destroyed before the base's frame, so the editor sees its data source and data
// set go first.
struct DBReferenceEditFixture : ReferenceEditFixture
{
    DBReferenceEditFixture()
    {
        store.FieldData().Add("RECIPIENT_ID", dtLong);
        store.FieldData().Add("RECIPIENT_CAPTION", dtString);
        dataSet.SetDataStore(&store);
        recipient = dataSet.AddField<TLargeintField>("RECIPIENT_ID");
        dataSet.AddField<TStringField>("RECIPIENT_CAPTION");
        dataSet.Open();
        for (const auto& [id, caption] : {std::pair{"5", "Школа"}, std::pair{"6", "Больница"}}) {
            dataSet.Append();
            recipient->SetAsString(QString::fromUtf8(id));
            dataSet.FieldByName("RECIPIENT_CAPTION")->SetAsString(QString::fromUtf8(caption));
            dataSet.Post();
        }
        // After the appends the cursor stands on the last row; the tests expect to begin on
        // recipient 5.
        dataSet.First();
        source.SetDataSet(&dataSet);
        db = new TDBReferenceEdit(&frame);
        db->SetName(QStringLiteral("cmb_Recipient"));
        db->SetRefName(QStringLiteral("ORG"));
        // The key and the shown text come from two fields of one row, so the caption is displayed
        // without opening the reference.
        db->SetDataField(QStringLiteral("RECIPIENT_ID"));
        db->SetDisplayField(QStringLiteral("RECIPIENT_CAPTION"));
        db->SetDataSource(&source);
    }

    TNDataStore store;
    TNDataSet dataSet;
    TDataSource source;
    TField* recipient = nullptr;
    TDBReferenceEdit* db = nullptr;
};

TEST_F(DBReferenceEditFixture, FollowsTheRowAndWritesThePickIntoTheField)
{
    EXPECT_EQ(db->Field(), recipient);
    EXPECT_EQ(db->Value().ToString(), QStringLiteral("5"));
    EXPECT_EQ(db->Text(), QStringLiteral("Школа"));
    // Moving the cursor is enough to refresh the editor; nothing is called on it.
    dataSet.Next();
    EXPECT_EQ(db->Text(), QStringLiteral("Больница"));

    db->Click();
    auto* child = static_cast<TTestClientObject*>(window->FindChild(QStringLiteral("FilterFrame.cmb_Recipient")));
    ASSERT_NE(child, nullptr);
    child->SetChosenField(QStringLiteral("ID"), Variant(qint64(9)));
    child->SetChosenField(QStringLiteral("CAPTION"), Variant(QStringLiteral("Театр")));
    EXPECT_EQ(TestHost().Tree().deliverResult(child, NE_CHILD_RESULT), kProcessed);
    // The pick puts the data set into edit mode and writes the field but does not post, so the row
    // remains open until Post below.
    EXPECT_EQ(dataSet.State(), dsEdit);
    EXPECT_EQ(recipient->AsLargeInt(), 9);
    EXPECT_EQ(db->Text(), QStringLiteral("Театр"));
    dataSet.Post();
    EXPECT_EQ(db->Value().ToString(), QStringLiteral("9"));
}

TEST_F(DBReferenceEditFixture, ARefusedWriteShowsTheFieldAgain)
{
    // Equal key and result fields let "77" pass as a value, so the refusal comes from the
    // read-only data set and not from the editor's own rule about captions.
    dataSet.SetReadOnly(true);
    db->SetKeyField(QStringLiteral("CODE"));
    db->SetResultField(QStringLiteral("CODE"));
    db->TypeText(QStringLiteral("77"));
    EXPECT_ANY_THROW(db->Exit());
    // After the failed write the editor reads the field again, which brings back both the value
    // and its caption.
    EXPECT_EQ(db->Value().ToString(), QStringLiteral("5"));
    EXPECT_EQ(db->Text(), QStringLiteral("Школа"));
    EXPECT_EQ(recipient->AsLargeInt(), 5);
}

TEST_F(DBReferenceEditFixture, ADataSetGoingAwayLeavesTheEditorEmpty)
{
    // A second data set over the same store starts on the first row, so the editor still shows 5.
    // Deleting it while it is attached must clear the editor's field and value, leaving no pointer
    // to the deleted set.
    auto* other = new TNDataSet;
    other->SetDataStore(&store);
    other->AddField<TLargeintField>("RECIPIENT_ID");
    other->Open();
    source.SetDataSet(other);
    EXPECT_EQ(db->Value().ToString(), QStringLiteral("5"));
    delete other;
    EXPECT_TRUE(db->Value().IsNull());
    EXPECT_EQ(db->Field(), nullptr);
}

} // namespace
