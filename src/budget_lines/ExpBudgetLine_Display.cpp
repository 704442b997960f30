// TLineFrame: how the lines grid shows its rows. The handlers gather the row's
// facts and leave the decisions to LineGridDisplay; nothing here changes data.
#include "budget_lines/ExpBudgetLine_Frame.h"

#include "Quarn2Veskar/Budgetcodeutils.h"
#include "Quarn2Veskar/Client_dm.h"
#include "Veskar/ClientObject.h"
#include "controls/ImageList.h"
#include "Veskar/Std_dm.h"
#include "budget_lines/LineGridDisplay.h"
#include "services/Environment.h"

using namespace LineGridDisplay;

namespace {

// Also guards the reading of amounts: LineGridGetCellParams takes a value as currency only for
// these types.
bool IsMoneyField(const TField* Field)
{
    const TFieldType type = Field->DataType();
    return type == ftCurrency || type == ftBCD || type == ftFMTBcd;
}

bool ThemedHighlight()
{
    const IEnvironment* environment = Services::Environment();
    return environment->osMajorVersion() >= 6 && environment->themesEnabled();
}

} // namespace

void TLineFrame::BindDisplayEvents()
{
    cdsB->OnCalcFields = [this](TNDataSet* DataSet) { cdsBCalcFields(DataSet); };
    LineGrid->OnDrawColumnCell = [this](TComponent* Sender, const TRect& Rect, int DataCol, TNColumn* Column,
                                        TGridDrawState State) {
        LineGridDrawColumnCell(Sender, Rect, DataCol, Column, State);
    };
    LineGrid->OnGetCellParams = [this](TComponent* Sender, TNColumn* Column, TFont& AFont, TColor& Background,
                                       TGridDrawState State) {
        LineGridGetCellParams(Sender, Column, AFont, Background, State);
    };
    LineGrid->OnGetFooterParams = [this](TComponent* Sender, int DataCol, int Row, TNColumn* Column, TFont& AFont,
                                         TColor& Background, TAlignment& Alignment, TGridDrawState State,
                                         QString& Text) {
        LineGridGetFooterParams(Sender, DataCol, Row, Column, AFont, Background, Alignment, State, Text);
    };
    // Skips a field that does not exist, so a data set without some of these columns can still be
    // bound. The frame is passed as an argument and captured by the inner lambda, which therefore
    // must not outlive it.
    auto bindText = [](TField* field, void (TLineFrame::*handler)(TField*, QString&, bool), TLineFrame* frame) {
        if (field)
            field->OnGetText = [frame, handler](TField* Sender, QString& Text, bool DisplayText) {
                (frame->*handler)(Sender, Text, DisplayText);
            };
    };
    bindText(cdsBTERRITORY_ID, &TLineFrame::cdsBTERRITORY_IDGetText, this);
    // Shares the territory handler, which works because that handler reads the ID from Sender and
    // not from a fixed field.
    bindText(cdsBRECIPIENT_TERRITORY_ID, &TLineFrame::cdsBTERRITORY_IDGetText, this);
    bindText(cdsBORG_ID, &TLineFrame::cdsBORG_IDGetText, this);
    bindText(cdsBBUDGET_ID, &TLineFrame::cdsBBUDGET_IDGetText, this);
    bindText(cdsBBLOCK_EXPENSE_IMAGEINDEX, &TLineFrame::cdsBBLOCK_EXPENSE_IMAGEINDEXGetText, this);
}

// ---- calculated fields -----------------------------------------------------------------

void TLineFrame::cdsBCalcFields(TNDataSet*)
{
    // Each value here is derived from the row's stored fields and goes only into calculated ones.
    // A new calculated column needs its line in this method, or it stays unset.
    cdsBLINESCOPE_IMAGEINDEX->SetValue(Variant(LineScopeImageIndex(cdsBLINESCOPE->Value())));
    cdsBCHECKS_IMAGEINDEX->SetValue(
        Variant(ChecksImageIndex(cdsBDISABLED_CHECKS->Value(), DisabledChecksChangeAllowed())));
    cdsBCONTRACT_CONTROLS->SetValue(
        Variant(ContractControls(cdsBCONGOODS->Value(), cdsBCONGOODS_PRICE->Value(), cdsBCONSTAGE->Value())));
    cdsBBLOCK_EXPENSE_IMAGEINDEX->SetValue(
        Variant(BlockExpenseImageIndex(cdsBBLOCK_EXPENSE->Value(), cdsBCOMPLETE_BLOCK->Value())));
    // Copied as it is: here the stored value itself serves as the image index.
    cdsBBLOCK_ECONOMY_IMAGEINDEX->SetValue(cdsBBLOCK_ECONOMY->Value());
    const Variant direction = DirectionControlImageIndex(cdsBDIRECTION_CONTROL->Value());
    // A null result leaves the field unassigned instead of writing a null into it.
    if (!direction.IsNull())
        cdsBDIRECTION_CONTROL_IMAGEINDEX->SetValue(direction);
    cdsBYEAR_LIM_PERIOD_CAPTION->SetValue(Variant(YearLimPeriodCaption(cdsBYEAR_LIM_PERIOD->Value())));
}

// ---- drawing a cell --------------------------------------------------------------------

void TLineFrame::LineGridDrawColumnCell(TComponent*, const TRect& Rect, int DataCol, TNColumn* Column,
                                        TGridDrawState State)
{
    TCanvas* canvas = LineGrid->Canvas();
    const QString fieldName = Column->FieldName();
    // May be null when the editing store has no definition for the column, hence the guard where
    // LocalOnly is read.
    const TNFieldDataItem* definition = EditingStore->FieldData().Find(fieldName);
    // Null until a buffer of original values exists for this column; the line's ID and change
    // state are gathered only when there is one.
    const TSavedCellValues::TField* buffer = FindFieldBuffer(fieldName);
    TDrawCellInput in;
    // Starts from the font and brush the grid has already prepared on the canvas, so the decision
    // adjusts them rather than building a look from nothing.
    in.Font = canvas->Font;
    in.Brush = canvas->Brush.Color;
    in.ColumnColor = Column->Color();
    in.State = State;
    in.AlwaysShowSelection = LineGrid->Options().testFlag(dgAlwaysShowSelection);
    // The environment is asked last, only for a cell that is both selected and focused.
    in.ThemedHighlight = State.testFlag(gdSelected) && State.testFlag(gdFocused) && ThemedHighlight();
    in.LocalOnlyField = definition && definition->LocalOnly;
    in.HasBuffer = buffer != nullptr;
    if (buffer) {
        in.NegativeID = cdsBID->AsLargeInt() < 0;
        // Changes are recorded by row ID, not by position, so the test finds the right row
        // whatever place it has in the grid.
        in.CellChanged = buffer->Contains(cdsB->GetRowID());
    }
    const TDrawCellLook look = DrawCellLook(in);
    // Font and brush must be on the canvas before the fills and the default drawing below, which
    // use them.
    canvas->Font = look.Font;
    canvas->Brush.Color = look.Brush;
    // Shrinks the area by one pixel on every side: a cell of 100 by 20 is filled over 98 by 18,
    // leaving its border as it was.
    if (look.FillInner)
        canvas->FillRect(Rect.Inflated(-1, -1));

    if (const TFlagColumn* flag = FlagColumnOf(fieldName)) {
        // Only the icons of the set bits show: the value itself is no picture.
        canvas->FillRect(Rect);
        DrawFlagImage(QLatin1String(flag->FlagField), Column, flag->BaseIndex, Rect, State);
        return;
    }
    LineGrid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

// Without an image list or flag field it returns quietly, and the cell stays blank because the
// caller has already filled it.
void TLineFrame::DrawFlagImage(const QString& FlagFieldName, TNColumn* Column, int BaseIndex, const TRect& Rect,
                               TGridDrawState State)
{
    const TImageList* images = Column->ImageList();
    TField* flagField = cdsB->FindField(FlagFieldName);
    if (!images || !flagField)
        return;
    TCanvas* canvas = LineGrid->Canvas();
    // Applies to a selected cell without focus: shadow colour if the grid always shows its
    // selection, else the plain column colour. In other states the caller's brush stays.
    if (State.testFlag(gdSelected) && !State.testFlag(gdFocused))
        canvas->Brush.Color = LineGrid->Options().testFlag(dgAlwaysShowSelection) ? clBtnShadow : Column->Color();
    for (const TFlagIcon& icon : FlagIcons(Rect, images->Width(), images->Height(), flagField->AsLargeInt(), BaseIndex))
        images->Draw(canvas, icon.X, icon.Y, icon.ImageIndex, true);
}

// ---- font colour of a cell ----------------------------------------------------------------

void TLineFrame::LineGridGetCellParams(TComponent*, TNColumn* Column, TFont& AFont, TColor&, TGridDrawState State)
{
    // Only the font colour is changed here; the background is left to the grid, and a column
    // without a field keeps both.
    TField* field = Column->Field();
    if (!field)
        return;
    const QString fieldName = field->FieldName();
    TCellFontInput in;
    in.Font = AFont.Color;
    in.State = State;
    in.NegativeAmtColor = FNegativeAmtColor;
    in.MoneyField = IsMoneyField(field);
    // An empty amount is not negative, and the order of the tests keeps non-money fields from
    // being read as currency.
    in.Negative = in.MoneyField && !field->IsNull() && field->AsCurrency().IsNegative();
    in.CanColEdit = IsCanColEdit(fieldName);
    // The remaining facts are gathered for editable columns only; for the others the input keeps
    // its defaults, which spares them the lookups below.
    if (in.CanColEdit) {
        in.InBudgetEditor = FObj && FObj->GetPath().contains(QLatin1String("EXPBUDGETEDITOR"));
        in.IDEmpty = cdsBID->IsNull();
        // Text that is no number becomes 0; IDEmpty is passed separately so that an empty ID can
        // be told from a real 0.
        in.ID = cdsBID->Value().ToInt64Def(0);
        in.VersionEmpty = cdsBVERSION->IsNull();
        in.RequestColoredField = RequestColoredField(fieldName);
        // The comparison comes last because it builds a key and searches the inverse store, and
        // this handler runs for each cell. With true it counts new request lines only: 150.00
        // against 100.00 there is a difference, and so is a non-zero amount whose key is not
        // found.
        in.ReqLineDiff = !in.InBudgetEditor && in.RequestColoredField && HasReqLineDiff(fieldName, true);
    }
    AFont.Color = CellFontColor(in);
}

// ---- footer ------------------------------------------------------------------------------

Currency TLineFrame::FooterSum(const QString& FieldName)
{
    // Takes the total from the first source that applies: the selected rows, then the header
    // total, then all records of the store. A column unknown to the store sums to zero.
    const int fieldIndex = GetCachedFiledIndex(EditingStore, FieldName);
    if (fieldIndex < 0)
        return {};
    Currency sum;
    const TBMListEh& selection = LineGrid->SelectedRows();
    if (selection.HasSelection()) {
        for (TBookmark bookmark : selection.Bookmarks()) {
            int record = -1;
            // A bookmark whose row is not found in the store is skipped and adds nothing.
            if (EditingStore->GetByRowID(cdsB->BookmarkToRowID(bookmark), record))
                sum += EditingStore->GetAsCurrency(fieldIndex, record);
        }
        return sum;
    }
    // A header item the server left without a value is no total.
    const QString headName = QStringLiteral("SUM_") + FieldName;
    // An empty item falls through to the row sum below, but a text that is not an amount counts as
    // 0 and still ends the search here.
    if (const QString total = EditingStore->GetHeadValue(headName); !total.isEmpty()) {
        sum = StrToCurrDef(total, Currency());
        // Outside change mode the totals of the open origin stores are added: 100.00 here with
        // 20.00 and 5.00 there gives 125.00. A closed store, or one without a readable total, adds
        // nothing.
        if (!FChangeMode)
            for (const TNDataStore* store : {OriginStoreDoc, OriginStoreLimDoc})
                if (store->Active())
                    sum += StrToCurrDef(store->GetHeadValue(headName), Currency());
        return sum;
    }
    const int count = EditingStore->GetRecordCount();
    for (int record = 0; record < count; ++record)
        sum += EditingStore->GetAsCurrency(fieldIndex, record);
    return sum;
}

void TLineFrame::LineGridGetFooterParams(TComponent*, int, int, TNColumn* Column, TFont& AFont, TColor&,
                                         TAlignment&, TGridDrawState, QString& Text)
{
    const int selected = LineGrid->SelectedRows().Count();
    // Both branches set the style explicitly, so bold is removed again once FooterBold no longer
    // asks for it.
    if (FooterBold(selected))
        AFont.Style |= fsBold;
    else
        AFont.Style &= ~TFontStyles(fsBold);
    TFooterTextInput in;
    in.ValueType = Column->Footer().ValueType;
    in.FieldName = Column->FieldName();
    in.SelectedCount = selected;
    in.RecordCount = EditingStore->GetRecordCount();
    // The sum may walk the whole store, so it is worked out only for footers that show one.
    if (in.ValueType == fvtSum)
        in.Sum = FooterSum(in.FieldName);
    const TField* field = Column->Field();
    // Narrower than IsMoneyField: just ftBCD counts here, not the other two amount types.
    in.BcdField = field && field->DataType() == ftBCD;
    in.StaticText = Column->Footer().Value;
    // The grid's own text must be saved before Text is overwritten, as FooterText receives it as
    // one of its inputs.
    in.GridText = Text;
    Text = FooterText(in);
}

// ---- text of identifiers and amounts ------------------------------------------------------

void TLineFrame::CurrFieldGetText(TField* Sender, QString& Text, bool)
{
    // The display flag is ignored, so an amount has the same format in the editor as in the cell.
    Text = FormatAmount(Sender->AsCurrency());
}

// The mask is found by the sender's field name, so one handler can serve different code fields.
void TLineFrame::cdsGetTextFormatCode(TField* Sender, QString& OutText, bool DisplayText)
{
    // The code laid out by its field's mask, "0" filling the empty positions;
    // dotted for display only.
    OutText = Budgetcodeutils::FormatCode(Budgetcodeutils::GetCodeMaskForField(Sender->FieldName()),
                                          Sender->AsString(), QLatin1Char('0'), DisplayText);
}

void TLineFrame::cdsBTERRITORY_IDGetText(TField* Sender, QString& Text, bool DisplayText)
{
    // Outside display the text is emptied, so the caption never gets into an editor as if it were
    // the value.
    if (!DisplayText) {
        Text.clear();
        return;
    }
    TNDataSet* territories = ClientDM->cds_Territory_();
    // The dictionary is opened on first need, which means that merely painting a cell can load it.
    if (!territories->Active())
        territories->Open();
    const Variant caption =
        territories->Lookup(QStringLiteral("ID"), Variant(Sender->AsLargeInt()), QStringLiteral("CAPTION"));
    // An ID that is not found and an entry with an empty caption both end as empty text and get
    // the placeholder.
    Text = VarToStr(caption);
    if (Text.isEmpty())
        Text = QStringLiteral("Не указана");
}

// Outside display the text stays as it came, unlike the territory handler, which empties it.
void TLineFrame::cdsBORG_IDGetText(TField* Sender, QString& Text, bool DisplayText)
{
    if (DisplayText)
        Text = StdDM->GetOrgCaption(Sender->AsLargeInt());
}

void TLineFrame::cdsBBUDGET_IDGetText(TField* Sender, QString& Text, bool DisplayText)
{
    // The client layer keeps no budget dictionary: a budget shows its ID.
    if (!DisplayText || Sender->IsNull())
        Text.clear();
}

// Clears only the displayed text, so the number does not appear beside its picture; a caller
// asking for the non-display text still gets it unchanged.
void TLineFrame::cdsBBLOCK_EXPENSE_IMAGEINDEXGetText(TField*, QString& Text, bool DisplayText)
{
    if (DisplayText)
        Text.clear();
}
