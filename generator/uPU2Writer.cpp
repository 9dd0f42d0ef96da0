#include "generator/uPU2RecordGenerator.h"

// The ПУ-2 person writer: one person of Main into second_pu,
// second_pu_hire_dismiss, second_pu_r2, second_pu_r2_position and
// second_pu_r2_qualification.

using platform::TClientDataSet;

int TPU2CommonRecordGenerator::FindOrCreateSecondPu(int PackageId) { return 0; }

void TPU2Section2RecordGenerator::WriteRecord(TClientDataSet* Source) {}

void TPU2Section2RecordGenerator::FilterById(TClientDataSet* DataSet) {}

void TPU2Section2RecordGenerator::WriteHireDismiss(TClientDataSet* DataSet) {}

void TPU2Section2RecordGenerator::WritePositions(TClientDataSet* DataSet, int Period) {}

void TPU2Section2RecordGenerator::WriteQualifications() {}

void TPU2Section2RecordGenerator::NormalizePositionCode(TClientDataSet* DataSet) {}

void TPU2Section2RecordGenerator::FormatSubdivisionName(TClientDataSet* DataSet) {}
