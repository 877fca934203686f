#include "Form.Screen.h"

TFormScreen::TFormScreen(TFormMain& AFormMain) : FFormMain(AFormMain), FLayoutForm(new QWidget)
{
    FLayoutForm->setObjectName(QStringLiteral("LayoutForm"));
}

TFormScreen::~TFormScreen()
{
    delete FLayoutForm.data();
}

void TFormScreen::Prepare(TMatJob& AMatJob)
{
    FMatJob = &AMatJob;
}

void TFormScreen::Prepare(TMatJob& AMatJob, bool)
{
    Prepare(AMatJob);
}

void TFormScreen::UnPrepare() {}

void TFormScreen::UpdateGUI() {}
