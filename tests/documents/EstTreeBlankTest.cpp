// The blank rules of the current estimate: loaded once per node, refused
// against the parent's blank and the subordinates' blanks, the two mends (rules
// added to an empty blank stay; an update that fails after placing its rule
// leaves the blank as it was), and cancelling.
#include "documents/EstTreeFixture.h"

namespace {

class EstTreeBlankTest : public EstTreeFixture {
protected:
    void SetUp() override
    {
        EstTreeFixture::SetUp();
        InitAndRefresh("");
    }
    static IXMLDOMElement Rule(const QString& xml)
    {
        IXMLDOMDocument doc = NewDocument();
        doc.loadXML(xml);
        return doc.documentElement();
    }
    static QStringList Ids(TBlank* blank)
    {
        std::vector<TRule*> rules;
        blank->GetAllRules(rules);
        QStringList ids;
        for (const TRule* r : rules)
            ids << QString::number(r->RowID());
        return ids;
    }
    QString Refused(const std::function<void()>& operation)
    {
        try {
            operation();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
};

TEST_F(EstTreeBlankTest, TheEstimateIsReadOnceAndTheBlankBuiltFromIt)
{
    TEstimateNode* node = Node(2);
    EXPECT_TRUE(node->IsBlankEmpty()); // true: the blank has rules
    EXPECT_EQ(Ids(node->Blank()), QStringList({"20"}));
    node->Blank();
    EXPECT_EQ(Reads[2], 1);
    EXPECT_FALSE(Node(4)->IsBlankEmpty());
    Frame->SelectItem(2);
    EXPECT_EQ(Frame->CurrentEstimateElement().attribute("ID"), "2");
    Frame->RefreshTree(1, true); // new nodes read again
    Node(2)->Blank();
    EXPECT_EQ(Reads[2], 2);
}

TEST_F(EstTreeBlankTest, RulesAreCheckedAgainstTheParentAndTheSubordinates)
{
    Frame->SelectItem(2);
    EXPECT_EQ(Refused([&] { Frame->AddNewRule(Rule("<R CAPTION=\"x\" KFSR_MASK=\"0102\"/>")); }),
              "Отсутствует идентификатор правила в XML:\r\n<R CAPTION=\"x\" KFSR_MASK=\"0102\"/>");
    EXPECT_FALSE(Refused([&] {
                     Frame->AddNewRule(Rule("<R ID=\"21\" KFSR_MASK=\"0702\"/>"));
                 }).isEmpty()); // outside 1's blank
    EXPECT_EQ(Ids(Node(2)->Blank()), QStringList({"20"}));

    // 3 holds 0102 under 2's rule 20: 20 may neither go nor change to what does not cover it.
    EXPECT_EQ(Refused([&] { Frame->DeleteRule(20); }),
              "Невозможно удалить шаблон, так как он используется в шаблонах нижестоящих бланков "
              "расходов");
    EXPECT_TRUE(Refused([&] {
                    Frame->UpdateRule(Rule("<R ID=\"20\" KFSR_MASK=\"0103\"/>"));
                }).startsWith("Обнаружено несоответствие правила\r\n"));
    EXPECT_EQ(Refused([&] { Frame->DeleteRule(99); }), "В дереве не найдено удаляемое правило");
    EXPECT_EQ(Ids(Node(2)->Blank()), QStringList({"20"}));

    // A caption-only update replaces the rule.
    EXPECT_EQ(Refused([&] {
                  Frame->UpdateRule(Rule("<R ID=\"20\" CAPTION=\"Новое\" KFSR_MASK=\"0102\"/>"));
              }),
              QString());
    EXPECT_EQ(Node(2)->Blank()->GetRuleByID(20)->Caption, "Новое");
}

TEST_F(EstTreeBlankTest, RulesAddedToAnEmptyBlankStayUntilCancelled)
{
    Frame->SelectItem(6); // a root estimate without rules
    EXPECT_FALSE(Node(6)->Blank()->Loaded());
    Frame->AddNewRule(Rule("<R ID=\"61\" KFSR_MASK=\"07**\"/>"));
    Frame->AddNewRule(Rule("<R ID=\"62\" KFSR_MASK=\"0701\"/>")); // nests under 61
    EXPECT_EQ(Ids(Node(6)->Blank()), QStringList({"61", "62"}));  // mended: the first one kept
    EXPECT_FALSE(Refused([&] {
                     Frame->AddNewRule(Rule("<R ID=\"63\" KFSR_MASK=\"07**\"/>"));
                 }).isEmpty()); // equal
    Frame->CancelEditBlank(Node(6));
    EXPECT_EQ(Ids(Node(6)->Blank()), QStringList());
    EXPECT_FALSE(Node(6)->Blank()->Loaded());
}

TEST_F(EstTreeBlankTest, CancellingOnANodeNeverReadAsksNothingOfTheServer)
{
    Host.Server().FailNext("REFERENCE");
    EXPECT_NO_THROW(Frame->CancelEditBlank(Node(3)));
    EXPECT_EQ(Reads[3], 0);
    Host.Server().ClearScripts();
    EXPECT_EQ(Ids(Node(3)->Blank()), QStringList({"30"})); // read on first use, as before
    EXPECT_EQ(Reads[3], 1);
}

TEST_F(EstTreeBlankTest, DeletingARuleNoSubordinateNeedsTakesItOut)
{
    Frame->SelectItem(3); // no subordinates
    Frame->DeleteRule(30);
    EXPECT_EQ(Ids(Node(3)->Blank()), QStringList());
}

} // namespace
