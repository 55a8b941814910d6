window.testPageScriptRan = true;
