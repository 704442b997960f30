#pragma once
// The host's report runner: it turns the text a report job answers with into
// the report itself, in the spreadsheet program with the template and add-in.

#include <QString>

struct TReportRun
{
    QString TemplatesFolder;   // ends with a separator
    QString TemplateName;      // a file in TemplatesFolder
    QString AddInName;
    QString Section;
    QString Text;              // the job's answer
    int Mode = 0;
};

class IReportRunner
{
public:
    virtual ~IReportRunner() = default;
    // The host's own handling of a result that names a ready report file;
    // false leaves the run to runReport.
    virtual bool runReportFile(const QString& text, const QString& templateName, int mode) = 0;
    virtual void runReport(const TReportRun& run) = 0;
};

namespace Services {
// Default: headless, no spreadsheet program: nothing is run.
IReportRunner* ReportRunner();
void SetReportRunner(IReportRunner* runner);
}
