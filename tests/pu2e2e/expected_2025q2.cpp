// Worked out by hand from host/sql/demo and the export's rules; see the notes
// per person.

#include "expected_2025q2.h"

namespace pu2e2e {

// Persons with a date in the quarter: cards 2, 5, 6, 11, 12, 14. Card 12's
// only assignment is not for the DPU, so it has no card list row and is
// dropped before writing. Card 5's transfer ended on 31.03.2025: that group
// goes to the first quarter's package, with the person's row there. Card 2's
// personal number holds Cyrillic look-alike letters, latinized here.
const QStringList kExpectedSecondPu = {
    "3061082P009PB8|own|АНДРЕЙ|СОКОЛОВ|МИХАЙЛОВИЧ",
    "3120787K003PB2|own|АЛЕКСЕЙ|КОЗЛОВ|ВИКТОРОВИЧ",
    "3120787K003PB2|prev|АЛЕКСЕЙ|КОЗЛОВ|ВИКТОРОВИЧ",
    "4011279X011PB2|own|ТАТЬЯНА|ЗАЙЦЕВА|ЮРЬЕВНА",
    "4051170H004PB9|own|ОЛЬГА|НОВИКОВА|ПЕТРОВНА",
    "4150385A002PB1|own|АННА|ПЕТРОВА|СЕРГЕЕВНА",
};

// Card 6 dismissed 20.05.2025 (order 88-у, reason code 1.40.0); card 2 hired
// 14.04.2025 (order 45-к of that day).
const QStringList kExpectedHireDismiss = {
    "4051170H004PB9|~|~|~|20/05/2025|20/05/2025|88-у|1.40.0",
    "4150385A002PB1|14/04/2025|14/04/2025|45-к|~|~|~|~",
};

const QStringList kExpectedR2 = {
    // Card 11: moved from section 1 to section 2 on 16.05.2025, same post
    // (7233-019, worker, class 5; the classifier entry of the 8-character
    // code gives the name): two groups.
    "3061082P009PB8|own|7233-019-01-5-00|СЛЕСАРЬ-РЕМОНТНИК|УЧАСТОК 1, ЦЕХ 1, ЗАВОД|0",
    "3061082P009PB8|own|7233-019-01-5-00|СЛЕСАРЬ-РЕМОНТНИК|УЧАСТОК 2, ЦЕХ 1, ЗАВОД|0",
    // Card 5: the new post (head of shop, not a worker, no class entry: 0)
    // in the quarter; the turner's assignment (worker, class 3) that ended on
    // 31.03.2025 in the previous quarter's package.
    "3120787K003PB2|own|1222-013-01-0-00|НАЧАЛЬНИК ЦЕХА (УЧАСТКА)|ЦЕХ 1, ЗАВОД|0",
    "3120787K003PB2|prev|7223-027-01-3-00|ТОКАРЬ|УЧАСТОК 1, ЦЕХ 1, ЗАВОД|0",
    // Card 14: accountant until 09.06.2025, then the temporary transfer to
    // chief accountant (placeholder х filled with the class entry's code 0).
    "4011279X011PB2|own|2411-006-01-1-00|БУХГАЛТЕР|БУХГАЛТЕРИЯ, ЗАВОД|0",
    "4011279X011PB2|own|1231-003-01-0-00|ГЛАВНЫЙ БУХГАЛТЕР|БУХГАЛТЕРИЯ, ЗАВОД|0",
    // Card 6: personnel inspector (8-character code, employee: 02; the one
    // qualification's category 1 merged into the single position row).
    "4051170H004PB9|own|3423-001-02-1-00|СПЕЦИАЛИСТ ПО КАДРАМ|ОТДЕЛ КАДРОВ, ЗАВОД|0",
    // Card 2: accountant, 16-character code kept.
    "4150385A002PB1|own|2411-006-01-1-00|БУХГАЛТЕР|БУХГАЛТЕРИЯ, ЗАВОД|0",
};

const QStringList kExpectedR2Position = {
    // Card 11's first assignment began with the card and has no order of its
    // own: the card's hire order; its end takes the next assignment's order.
    "3061082P009PB8|7233-019-01-5-00|УЧАСТОК 1, ЦЕХ 1, ЗАВОД|~|30/04/2010|33-к|~|15/05/2025|15/05/2025|60-п|~",
    "3061082P009PB8|7233-019-01-5-00|УЧАСТОК 2, ЦЕХ 1, ЗАВОД|16/05/2025|15/05/2025|60-п|04|~|~|~|~",
    // Card 5: contract 3 from 01.04.2025; the ended assignment's dismissal
    // data come from the chaining with the next assignment.
    "3120787K003PB2|1222-013-01-0-00|ЦЕХ 1, ЗАВОД|01/04/2025|28/03/2025|30-п|03|~|~|~|~",
    "3120787K003PB2|7223-027-01-3-00|УЧАСТОК 1, ЦЕХ 1, ЗАВОД|~|~|~|~|31/03/2025|28/03/2025|30-п|~",
    "4011279X011PB2|2411-006-01-1-00|БУХГАЛТЕРИЯ, ЗАВОД|~|~|~|~|09/06/2025|09/06/2025|70-п|~",
    "4011279X011PB2|1231-003-01-0-00|БУХГАЛТЕРИЯ, ЗАВОД|10/06/2025|09/06/2025|70-п|02|~|~|~|~",
    "4051170H004PB9|3423-001-02-1-00|ОТДЕЛ КАДРОВ, ЗАВОД|~|~|~|~|20/05/2025|20/05/2025|88-у|1.40.0",
    "4150385A002PB1|2411-006-01-1-00|БУХГАЛТЕРИЯ, ЗАВОД|14/04/2025|11/04/2025|45-к|01|~|~|~|~",
};

// Card 6's category 1 (given 10.04.2025) matches its group. Card 11's class 6
// (20.05.2025) matches neither of its groups (class 5), so it is not written.
const QStringList kExpectedR2Qualification = {
    "4051170H004PB9|3423-001-02-1-00|ОТДЕЛ КАДРОВ, ЗАВОД|10/04/2025|09/04/2025|50-к|~|1|~",
};

}  // namespace pu2e2e
