<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>哈哈</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vlMessageBoxClass</name>
    <message>
        <source>vlMessageBox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vlStatusBarClass</name>
    <message>
        <source>vlStatusBar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Small</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Big</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vlToolPanel</name>
    <message>
        <source>Welcome to </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Samll Icon mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Big Icon mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hi,</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Welcome </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hi, Welcome </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vlToolPanelClass</name>
    <message>
        <source>vlToolPanel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Register</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photo upload to:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Album</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Files</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vlUploadComplete</name>
    <message>
        <source>Upload complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Congraturations!You have uploaded </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>photographs to &quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;. You can select:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>visit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vlUploadCompleteClass</name>
    <message>
        <source>Upload complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>visit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>print photograph</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>continue to upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vlUploadFailed</name>
    <message>
        <source>Upload complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Successed upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> photo,</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>has</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vlUploadFailedClass</name>
    <message>
        <source>Upload complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re-upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
