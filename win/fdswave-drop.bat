@echo off
rem Drop one or more WAV files on this script (it lies beside fdswave.exe):
rem each is converted to a file of the same name with the extension .mml
rem beside it. A refused file shows its report and writes nothing, and an
rem older .mml of its name stays as it was. At the end the window waits for
rem a key, so that it can be read.
setlocal
set failed=0

:next
if "%~1"=="" goto done
rem The table goes to a temporary name first and takes the .mml name only
rem when the conversion succeeded.
"%~dp0fdswave.exe" "%~1" > "%~dpn1.mml.part"
if errorlevel 1 goto refused
move /y "%~dpn1.mml.part" "%~dpn1.mml" > nul
if errorlevel 1 goto refused
echo "%~nx1" converted to "%~n1.mml"
goto following

:refused
set failed=1
if not exist "%~dpn1.mml.part" goto unwritable
findstr /b /c:"LINE_NO:" "%~dpn1.mml.part" > nul
if errorlevel 1 goto unwritable
del "%~dpn1.mml.part"
rem The report once more, now to the console, which shows any name as typed.
echo "%~nx1" refused:
"%~dp0fdswave.exe" "%~1"
goto following

:unwritable
if exist "%~dpn1.mml.part" del "%~dpn1.mml.part"
echo "%~n1.mml" could not be written.

:following
shift
goto next

:done
pause
exit /b %failed%
