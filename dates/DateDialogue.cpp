/*
 * Prompts for the three parts of a date and starts over from the month whenever a part is
 * unreadable or the whole is no valid date.
 */
#include "dates/DateDialogue.h"

#include <istream>
#include <ostream>

#include "dates/ReadInteger.h"

bool readFromConsole(Date& date, ReaderLayout layout, std::istream& in, std::ostream& out) {
    // The fast layout puts each prompt on a line of its own.
    const char* const between = layout == ReaderLayout::Fast ? "\n" : "";
    out << '\n' << std::flush << "Read in the information of a date: " << std::endl;
    for (bool first = true;; first = false) {
        if (!first) {
            out << '\n' << std::flush << "Not a date!, Try it again: " << std::endl;
        }
        // Typing order, not the struct's order. Each number is stored as it is read, so a failed
        // attempt leaves its parts in the caller's date.
        std::int32_t* const fields[] = {&date.month, &date.day, &date.year};
        const char* const prompts[] = {"The month is: ", "The day is: ", "The year is: "};
        bool refused = false;
        for (int i = 0; i < 3 && !refused; ++i) {
            if (i > 0) {
                out << between << std::flush;
            }
            out << prompts[i];
            // Extraction skips blanks and line breaks, so "3 7 2011" on one line answers all three
            // prompts.
            switch (readInteger(in, *fields[i])) {
                case ReadResult::End:
                    return false;
                case ReadResult::Refused:
                    refused = true;
                    break;
                case ReadResult::Value:
                    break;
            }
        }
        if (!refused && isValidDate(date.month, date.day, date.year)) {
            return true;
        }
    }
}
