#pragma once
// Expense-budget utilities of the budget client: store params from NAME=VALUE
// text, the budget's commit state, and the presentation of server answers.

#include <QFont>
#include <QFlags>
#include <QString>

class TNDataStore;
class TNDataSet;
class IClientObject;
class IXMLDOMElement;
class TField;
class TCustomReferenceEdit;

// How ProcessResult presents the server's messages. smDefault (the first member)
// shows warnings and information in message boxes; without it they stay unseen.
// Errors raise either way.
enum TShowMethod { smDefault = 0x1 };
Q_DECLARE_FLAGS(TShowMethods, TShowMethod)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShowMethods)

namespace Expbudget_utils {

// Applies every NAME=VALUE pair of Text (comma text, values with blanks or
// commas quoted) to the store's param of that name, creating the params the
// store does not declare; then the pairs of Extra the same way. ClearFirst
// clears every param value before. Returns false, and touches nothing, when
// Text is empty or holds no pair.
bool SetDataStoreParams(TNDataStore* Store, const QString& Text, bool ClearFirst, const QString& Extra = QString());

// Closes the data set when it is open (nullptr is allowed).
void CloseNDataSet(TNDataSet* DataSet);

// The budget is committed (BudgetDM).
bool IsBudgetCommited(qint64 BudgetID);

// Whether the permission to bring limits down may be withdrawn from the line on
// which DataSet stands: the server's provider LimitObligationsProvider lists the
// line's obligations taken within brought limits, read with the line's values
// of KeyFields (a field list, "#EXPENSE_LINE") as params and Kind as the param
// OBLIGATION_KIND; the answer is yes when it lists none. A field the data set
// lacks raises ENError.
bool CanDisableLim(const QStringList& KeyFields, TNDataSet* DataSet, const QString& Kind);
inline constexpr const char* LimitObligationsProvider = "EXPLIMOBLIGATIONS";

// The width a code editor of the reference needs: its code written out by the
// type's mask with separators ("00.00"), measured in Font; a reference without
// a code mask takes four digits. The Max form is for a filter across budgets;
// the budgets share one mask table here, so it measures the same mask.
int GetMaskWidthOnCanvas(const QString& RefName, const QFont& Font);
int GetMaxMaskWidthOnCanvas(const QString& RefName, const QFont& Font);

// The answer of a server request, as its root element:
//   - a null root (the answer text did not load) raises ENError
//     "Сервер вернул некорректный ответ";
//   - a root ERROR is an error answer; so is any ERROR element inside the answer;
//   - WARNING and INFO elements anywhere inside are the server's warnings and
//     information; each element's text is its message.
// Warnings, then information, are shown first (one message box each, the
// messages one per line: flags $30 and $40) when ShowMethods holds smDefault;
// then the error texts, one per line, raise ENError (code -1). An error element
// without text raises "Сервер сообщил об ошибке".
void ProcessResult(const IXMLDOMElement& Root, IClientObject* Obj, TShowMethods ShowMethods);


}

enum class TExpBudgetEditor { Ass, Lim, Distrib, Cash };

namespace Expbudget_utils {

// ---- the host's line windows ---------------------------------------------------
//
// The amount editors (limits, cash forecast, allocations) and the line
// information window belong to the host: these routines hand it the line
// ("ID=<id>," followed by the line key) or the line ID through the installed
// IExpBudgetWindows. Without one they do nothing.
void ShowExpBudgetAssEditor(const QString& Params);
void ShowExpBudgetLimEditor(const QString& Params);
void ShowExpBudgetDistribEditor(const QString& Params);
void ShowExpBudgetCashEditor(const QString& Params);
// The host's print of the lines: the report (empty: the host's choice), the
// filter as report XML and the report parameters of the window.
void ShowExpBudgetReport(const QString& ReportName, const QString& FilterXml, const QString& Params);
void ShowExpBudgetLineInfo(qint64 ID);
// The same window for a line given by its key text ("BUDGET_ID=..,KFSR_CODE=..").
void ShowExpBudgetLineInfo(const QString& Key);

// Sets up a classification code field of a data set for display: its text
// is laid out by the code mask of its field (Budgetcodeutils::FormatCodeFieldEx).
void FormatCodeFieldView(TField* Field);

// Fills a reference editor, as the user's pick would, when its reference
// offers exactly one record (IReference::ChooseOnlyRecord); true when it did.
// The flag is the host's; the module passes false and nothing depends on it.
bool AutoSetIfOne(TCustomReferenceEdit* Editor, bool Flag);

}

class IExpBudgetWindows
{
public:
    virtual ~IExpBudgetWindows() = default;
    virtual void ShowEditor(TExpBudgetEditor Editor, const QString& Params) = 0;
    virtual void ShowLineInfo(qint64 ID) = 0;
    // A host without the key form of the window shows nothing.
    virtual void ShowLineInfoByKey(const QString& Key) { Q_UNUSED(Key); }
    // A host without the print shows nothing.
    virtual void ShowReport(const QString& ReportName, const QString& FilterXml, const QString& Params)
    {
        Q_UNUSED(ReportName);
        Q_UNUSED(FilterXml);
        Q_UNUSED(Params);
    }
};

namespace Expbudget_utils {
IExpBudgetWindows* ExpBudgetWindows();
void SetExpBudgetWindows(IExpBudgetWindows* Windows);
}

