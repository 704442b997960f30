// String-list texts: comma text, delimited text and NAME=VALUE lines read
// and written back give the same items.
#include "FuzzSupport.h"

#include "rtl/StringList.h"

// Takes one input through three text forms independently. In each, a second list parses what the
// first wrote, and the items of the two lists are compared rather than the written text with the
// input, so input that is not in canonical form can still pass.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = Fuzz::Text(data, size);

    TStringList comma;
    comma.SetCommaText(text);
    TStringList commaAgain;
    commaAgain.SetCommaText(comma.CommaText());
    FUZZ_CHECK(commaAgain.ToStringList() == comma.ToStringList(), comma.CommaText());

    TStringList delimited;
    delimited.SetDelimiter(QLatin1Char(';'));
    delimited.SetQuoteChar(QLatin1Char('\''));
    delimited.SetDelimitedText(text);
    TStringList delimitedAgain;
    // Both settings must match the first list's before the text is parsed, or the items could
    // split elsewhere.
    delimitedAgain.SetDelimiter(QLatin1Char(';'));
    delimitedAgain.SetQuoteChar(QLatin1Char('\''));
    delimitedAgain.SetDelimitedText(delimited.DelimitedText());
    FUZZ_CHECK(delimitedAgain.ToStringList() == delimited.ToStringList(), delimited.DelimitedText());

    TStringList lines;
    lines.SetText(text);
    TStringList linesAgain;
    linesAgain.SetText(lines.Text());
    FUZZ_CHECK(linesAgain.ToStringList() == lines.ToStringList(), lines.Text());
    for (int i = 0; i < lines.Count(); ++i) {
        const QString name = lines.Names(i);
        if (!name.isEmpty() && lines.IndexOfName(name) == i)
            FUZZ_CHECK(lines.Values(name) == lines.ValueFromIndex(i), lines.Strings(i));
    }
    return 0;
}
