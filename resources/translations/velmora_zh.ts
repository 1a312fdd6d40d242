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
    <name>vlLogin</name>
    <message>
        <source>Please enter your email&amp;password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tips</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter you Email!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter you password!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You account or password may be error!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vlLoginClass</name>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Here is your email registed in tavrel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>forget </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click Here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>autoLogin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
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
    <name>vlNewAlbums</name>
    <message>
        <source>Create New Albums</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Albums failed!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vlNewAlbumsClass</name>
    <message>
        <source>Create New Albums</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Album name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cag:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Private:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>public</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>private</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Descripte:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vlSession</name>
    <message>
        <source>P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tips</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please login!</source>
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
