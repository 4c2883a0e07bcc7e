// ReasonTexts.h - why an export refused an entry or its output, and its warnings, in the
// words the window shows: the core's texts (Describe), translated for the user's language.
#pragma once

#include "Conversion.h"

#include <QString>
#include <string>

// Describe(outcome) in the user's language; with no translation installed it is exactly
// Describe's English text. A system error's own words (strerror) stay as the system gives
// them.
QString ReasonText(const TConversionOutcome& outcome);

// Describe(warning) in the user's language, in the same way.
QString WarningText(TPdfWarning warning);

// Why page options break a rule between them (CheckPdfOptions' and the paper and
// resolution parsers' reasons) in the user's language; a text these translations do not
// know stays as it is.
QString RuleText(const std::string& why);
